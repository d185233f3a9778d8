#pragma once
// Pure rules of the live broadcasts: which stream-list statement an event takes, the address of
// an ordinary live stream, the names and texts the screen shows, and the protocols a stream
// address from the database may use.

#include <string>

// A live comment holds at most this many characters (the edit takes no more).
inline constexpr int kMaxLiveCommentLength = 135;

// Addresses that come from the database open only through these protocols (the media library's
// own in-process protocols included); anything else, a local file above all, is refused.
inline constexpr const char* kStreamProtocolWhitelist =
    "rtmp,rtmps,rtmpt,http,https,tcp,tls,udp,rtp,download,buffer,stream";

// The player option that carries the whitelist ("name=value", as the player's Options take it).
std::string StreamWhitelistOption();

// The stream list of an event: one of four statements by its tournament and per-field flags.
// Parameters: :producer, :event, :isProduct, :Broadcast, :Schedule; tournament statements also
// :THeader, per-field statements :Def. Joined statements put the camera's IP and the field's
// FieldNum before the event's columns, so those names read the camera and the field.
std::string StreamListSql(bool tournament, bool fieldStream);

// "rtmp://host:port" (a host that is not one throws, see MediaHost.h) + "/Phone/PID_" for a user's
// own stream (association "ME") or
// "/PP_User/PID_" for every other association, + the producer number.
std::string LiveStreamAddress(const std::string& mediaHost, int mediaPort,
                              const std::string& association, int producerID);

// "Camera" + position + "Btn".
std::string CameraButtonName(int position);

// What a comment bubble reads: comment, user name and date joined by " - ".
std::string CommentBubbleText(const std::string& comment, const std::string& userName,
                              const std::string& date);

// One camera of a stream other than its default one.
struct StreamCamera {
    int position = 0;  // MPos
    std::string description;
    std::string ip;
};
