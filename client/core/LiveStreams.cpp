/*
 * Builds the SQL, addresses and texts of live broadcasts from its arguments alone. Values stay
 * named parameters in the SQL, so the caller must bind the set that belongs to the same two flags.
 */
#include "client/core/LiveStreams.h"

#include "client/core/MediaHost.h"

std::string StreamWhitelistOption() {
    return std::string("protocol_whitelist=") + kStreamProtocolWhitelist;
}

std::string StreamListSql(bool tournament, bool fieldStream) {
    // Tested first, because either single-flag test below would also match this case.
    if (tournament && fieldStream) {
        // Finds events through TPID and TEvent and gives one row per camera. The inner joins drop
        // an event whose fields have no matching camera, and the one :Schedule value filters all
        // three tables.
        return "select c.IP as IP, f.FieldNum as FieldNum, e.* from wEvents e"
               " join wFields f on f.ProducerID = e.ProducerID"
               " join wFieldCams c on c.ProducerID = f.ProducerID and c.FieldNum = f.FieldNum"
               " where e.THeader = :THeader and e.TPID = :producer and e.TEvent = :event"
               " and e.isProduct = :isProduct and e.Broadcast = :Broadcast and e.Schedule = "
               ":Schedule"
               " and f.Schedule = :Schedule and c.Schedule = :Schedule and c.Def = :Def"
               " order by e.EName, f.FieldNum, c.CPos";
    }
    if (tournament) {
        return "select * from wEvents where THeader = :THeader and TPID = :producer and TEvent = "
               ":event"
               " and isProduct = :isProduct and Broadcast = :Broadcast and Schedule = :Schedule"
               " order by EName";
    }
    if (fieldStream) {
        // Keyed on the event's own number, with cameras from wMedia. Here :Schedule filters only
        // the event, not the field or the camera.
        return "select m.IP as IP, f.FieldNum as FieldNum, e.* from wEvents e"
               " join wFields f on f.ProducerID = e.ProducerID"
               " join wMedia m on m.ProducerID = f.ProducerID and m.FieldNum = f.FieldNum"
               " where e.ProducerID = :producer and e.Event = :event"
               " and e.isProduct = :isProduct and e.Broadcast = :Broadcast and e.Schedule = "
               ":Schedule"
               " and m.Def = :Def"
               " order by e.EName, f.FieldNum, m.MPos";
    }
    // The parentheses tie the three flag filters to the event itself; rows found by TPID and
    // TEvent are listed whatever their flags.
    return "select * from wEvents where (ProducerID = :producer and Event = :event"
           " and isProduct = :isProduct and Broadcast = :Broadcast and Schedule = :Schedule)"
           " or (TPID = :producer and TEvent = :event)"
           " order by EName";
}

std::string LiveStreamAddress(const std::string& mediaHost, int mediaPort,
                              const std::string& association, int producerID) {
    // Association "ME", port 1935 and producer 42 end in ":1935/Phone/PID_42"; the comparison is
    // case-sensitive, so "me" would get "/PP_User/PID_42".
    const char* application = association == "ME" ? "/Phone/PID_" : "/PP_User/PID_";
    return "rtmp://" + CheckedMediaHost(mediaHost) + ":" + std::to_string(mediaPort) + application +
           std::to_string(producerID);
}

std::string CameraButtonName(int position) {
    return "Camera" + std::to_string(position) + "Btn";
}

std::string CommentBubbleText(const std::string& comment, const std::string& userName,
                              const std::string& date) {
    return comment + " - " + userName + " - " + date;
}
