#pragma once
// The client's context: everything the program knows about the current situation. One
// instance, AppObj, lives for the whole run; every screen and service reads and writes its
// public fields directly (user-interface thread only, so no lock).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/RoundChangeMark.h"
#include "client/core/RoundRows.h"
#include "platform/db/Currency.h"
#include "platform/db/Values.h"

namespace platform::db {
class Dataset;
}

struct ArchiveChoice;
struct AccountNames;
struct BankDetails;
struct ClassRoundRow;
struct Highlight;
struct RegistrationEntry;
struct JournalLineRef;
struct ChequePayment;
struct PaymentOutcome;
struct StreamCamera;

// Lengths in characters of the account columns of wNames that the sign-in and new-account
// edits fill (the password column holds the hash, which is shorter than a password of this length).
inline constexpr int kEmailColumnLength = 100;
inline constexpr int kNameColumnLength = 100;
inline constexpr int kPasswordColumnLength = 200;

// The Outcome column of a session procedure's one row (SIGN_IN, CREATE_ACCOUNT, ...), trimmed;
// empty when there is none.
std::string SessionOutcome(platform::db::Dataset& q);

class TAppObj {
public:
    // Identity and account
    std::string Email;
    std::string UPassword;
    std::string ErrorMsg;
    std::string Priv;
    std::string dbState;  // record editors: "Insert", "Edit", empty once consumed
    std::string App;
    std::string MachineName;
    int32_t CustID = 0;  // 0 at start, -1 after log-off
    std::string RName;
    std::string Address;
    std::string Address2;
    std::string City;
    std::string State;
    std::string Zip;
    std::string Country;
    std::string Phone;

    // Current event, descriptive texts
    std::string Arena;
    std::string WebSite;
    std::string Approved;
    std::string Rules;
    std::string Dress;
    std::string Eligibility;
    std::string MemberDues;
    std::string Contact;

    // Bank details of the account
    std::string Bank_Name;
    std::string Bank_Route;
    std::string Account_Name;
    std::string Account_Number;
    bool Savings = false;

    // Search profile (EType is shared with the current event)
    bool Use_Category = false;
    std::string ECategory;
    std::string EType;
    bool Use_Location = false;
    std::string ECity;
    std::string EState;

    // Current event dates
    platform::db::Date BDate{};
    platform::db::Date CDate{};
    platform::db::Date EDate{};
    // Rest of the search profile
    bool Use_Association = false;
    std::string EAssociation;

    // Company defaults
    std::string AdSales;
    std::string BankFees;
    platform::db::Currency Bill_Min;
    std::string CPayments;
    std::string FSales;
    std::string CSales;
    std::string Sales;
    std::string PSales;
    std::string PWSales;
    std::string TSales;

    // The user's own stream
    int MyBlock = 0;
    int MyProducerID = 0;  // -1 after log-off
    std::string MyAssociation;
    int MyEvent = 0;

    // Current event key and state
    int32_t ProducerID = 0;
    std::string Association;  // "ME" marks a user's own event
    int32_t Event = 0;
    std::string EName;
    std::string EventAddress;
    std::string EventCity;
    std::string EventState;
    std::string EClass;
    int32_t ERound = 0;
    bool EFunction = false;
    std::string EMemo;
    bool Games = false;
    bool Judged = false;
    bool Race = false;
    bool Timed = false;
    bool Paid = false;
    bool PayWatch = false;
    bool PayDaily = false;
    platform::db::Currency PayDailyAmt;
    bool PayAll = false;
    platform::db::Currency PayAllAmt;
    bool PayDown = false;
    platform::db::Currency PayDownAmt;
    std::string PWText;
    bool isProduct = false;
    bool Standings = false;
    bool Drags = false;
    bool Draws = false;
    bool Tournament = false;
    bool THeader = false;
    int32_t TPID = 0;
    int32_t TEvent = 0;
    bool TakeRegs = false;
    bool Schedule = false;
    bool Results = false;

    // Current invoice
    int32_t Invoice = 0;  // -1: the open journal lines of an event; 0: none
    platform::db::Date IDate{};
    std::string IMemo;
    platform::db::Currency ICharges;
    platform::db::Currency IPayment;
    bool IPaid = false;
    platform::db::Currency IBalance;

    // Current event, broadcast side
    bool Archived = false;
    bool AllowJoin = false;
    bool Broadcast = false;
    int32_t Block = 0;
    bool FieldStream = false;
    bool Live = false;

    // Server block: media server
    std::string Media_Host;
    int32_t Media_Port = 0;

    // Team
    int32_t TeamID = 0;
    std::string TName;
    std::string NickName;
    std::string TApp;

    // Server block, further columns
    std::string URL_Broadcasts;
    std::string URL_Streams;
    std::string URL_Channels;
    bool FTP_Enabled = false;
    std::string FTP_Host;
    int32_t FTP_Port = 0;
    std::string FTP_Username;
    std::string FTP_Password;
    std::string FTP_ImagesDir;
    std::string FTP_UpdatesDir;
    std::string FTP_VideoAdsDir;
    std::string FTP_BroadcastsDir;

    // Session and caches
    bool LoggedIn = false;
    std::string Path;
    bool Producer = false;
    bool StayLoggedIn = false;
    std::string CurrentScreen;
    std::string DefaultCompanyLoaded;
    int32_t BlockLoaded = 0;       // 0 at start, -1 after log-off
    int32_t ProducerIDLoaded = 0;  // 0 at start, -1 after log-off
    std::string AppVersion;
    std::chrono::steady_clock::time_point StopWatch{};
    int32_t PreviousValue = 0;

    // settings file and saved-state record
    void LoadIni();
    void SaveIni();
    std::vector<uint8_t> SaveState() const;  // the eight fields as bytes
    bool ReadState(const std::vector<uint8_t>&
                       bytes);  // false (and nothing assigned) when damaged or truncated

    // accounts
    bool GetAccount();
    bool EmailExists();
    bool LogIn();
    bool LogonUser();
    bool SignIn();
    void NewAccount();
    // Log-off: forgets every account, bank, search-profile, own-stream, invoice and team field
    // (CustID, MyProducerID and the producer and block caches become -1) and closes the shared
    // datasets that hold the account's rows. The settings file is left as it is.
    void ResetAccount();
    // The database binds this attachment to the signed-in account and shows it only that
    // account's rows (AppUnits_Session.cpp): SignIn and NewAccount bind it, every reconnection
    // binds it again with the same proof, log-off (EndSession) ends it.
    void RebindSession();
    void EndSession();

    // the account screens (AppUnits_Profile.cpp); each writes one UPDATE of the account's row
    // and changes AppObj only after it succeeded. A database error is thrown on.
    // A row changed meanwhile on another computer is left as it is: the context object reads it
    // again and TChangedElsewhere is thrown.
    void SaveAccountNames(const AccountNames& names);
    // Empty when stored; otherwise the refusal, and nothing was written. The current password is
    // checked against the stored hash; an empty new password keeps the stored one; the e-mail is
    // stored in lower case and must not belong to another account.
    std::string ChangeEmailPassword(const std::string& email, const std::string& currentPassword,
                                    const std::string& newPassword);
    // `typed` holds the edits' texts, its Account_Number the edit's text (the masked number while
    // untouched keeps the stored one). Empty when stored; otherwise the refusal.
    std::string SaveBankDetails(const BankDetails& typed);
    [[noreturn]] void AccountChangedElsewhere();
    // Deletes the account's membership row; a row not yet stored (Rec <= 0) deletes nothing.
    void DeleteMembership(int32_t Rec) const;

    // event, producer, block, defaults
    bool GetEvent();
    // The open wEvent row of the current event. The data module's reconnection after a failed
    // statement closes every dataset: the row is then read again (the context fields are left
    // as they are). Null while it cannot be read.
    platform::db::Dataset* CurrentEventRow();
    void GetProducer(int ProducerID_);
    void GetBlock(int Block_);
    // Fetches the updater named by the client's wVersion row from server block 1 (loaded by the
    // caller), starts it when its signature is trusted, and ends the client.
    void DownloadUpdate();
    void GetDefaults(const std::string& Company);

    // account lists, invoices, journal totals, pass purchase
    void RefreshAssocs();
    void RefreshChildren();
    void RefreshAnimals();
    void RefreshMembers();
    void RefreshMyEvents();
    void RefreshRoster();
    void RefreshTeams();
    void RefreshInvoices(bool ShowAll, bool ShowPaid, bool ShowUnpaid);
    void RefreshJournal();
    void RefreshUnpaidJournal(int ProducerID_, int Event_, const std::string& Association_);
    void RefreshInvoice();
    void RefreshUnpaidInvoice(int ProducerID_, int Event_, const std::string& Association_);
    // The invoice with its charge and its payment in one transaction: a failure stores nothing
    // and is thrown on. False, with nothing written, when the account has bought the pass
    // already (on another computer).
    bool PayAllPmt();

    // invoice screens (AppUnits_Invoices.cpp): the animal column of an event (none while the
    // event has no row), the line that is current in DoruMod->wJournal, and the deletions, each
    // in one transaction and only of the signed-in account's lines.
    std::optional<bool> HorsesOn(int32_t ProducerID_, const std::string& Association_,
                                 int32_t Event_) const;
    JournalLineRef CurrentJournalLine() const;
    // The line and, for a race entry, its paired extra-item line (PairedLineToDelete).
    void DeleteJournalLine(const JournalLineRef& line) const;
    // Every open line of the current event.
    void DeleteOpenLines() const;

    // cheque payment of the current event's charges (AppUnits_Payment.cpp): bank data checked
    // first, then every write in one transaction; the invoice fields, the bank fields (when saved)
    // and the ledger lists change only after the commit. A database failure rolls back and is
    // thrown on.
    PaymentOutcome PayByCheck(const ChequePayment& payment);
    // family members, animals, teams and rosters (AppUnits_Records.cpp). Every delete is keyed by
    // the signed-in account as well, so no other account's row can be touched; each answers the
    // number of rows it removed.
    int DeleteChild(int32_t Rec) const;           // nothing (0) when Rec is not positive
    int DeleteAnimal(int32_t Rec) const;          // nothing (0) when Rec is not positive
    int DeleteTeam() const;                       // the account's team TeamID and its roster
    std::vector<std::string> SportNames() const;  // wApps, ascending
    std::vector<std::string> SportClasses(
        const std::string& App_) const;  // of one sport, ascending

    // registration for the current event (AppUnits_Registration.cpp)
    std::vector<ClassRoundRow> ClassesAndRounds() const;  // SHOWCLASSES_ROUNDS, in its order
    // True when the event has exactly one class of that name and it is a race.
    bool ClassIsRace(const std::string& EClass_) const;
    // The account holder's name, then the family members by name; the animals by name.
    std::vector<std::string> ContestantNames() const;
    std::vector<std::string> AnimalNames() const;
    // Writes the entry as open lines (Invoice -1) in one transaction: the comment, the class and
    // round lines, a race entry's extra items and the bank fee once per event. Sets Invoice, Race,
    // EClass and ERound on the way and the open-line totals after the commit; a failure writes
    // nothing, leaves the totals and is thrown on.
    void RegisterEntry(const RegistrationEntry& entry);

    // favourites and the current event's archives and pass (AppUnits_Favorites.cpp)
    int FavoriteRows() const;  // the account's rows for the current event
    void InsertFavorite() const;
    void DeleteFavorites() const;  // every row of the account for the current event
    // The account's favourites with their events into DoruMod->wFavorites; false (the list kept)
    // while the database is not connected.
    bool RefreshFavorites() const;
    bool HasArchivedRecordings() const;  // the producer's archived recordings of the event number
    int64_t PassPurchaseLines() const;   // the account's pass purchases of the current event
    // The current event's schedule lines into DoruMod->wSchedule, in their order. Lines of another
    // producer's event with the same number and association are listed too.
    void RefreshSchedule() const;
    // The one event into DoruMod->wEvents.
    void LoadEventRow(int32_t ProducerID_, int32_t Event_, const std::string& Association_) const;

    // live broadcasts of the current event (AppUnits_Live.cpp)
    // The stream list into DoruMod->wStreams: the statement chosen by Tournament and
    // FieldStream, for ProducerID and Event, standing on the first row.
    void OpenStreamList();
    // The cameras of a stream besides its default one, by position.
    std::vector<StreamCamera> StreamCameras(int32_t ProducerID_, int32_t FieldNum_) const;
    // The comments on a stream into DoruMod->wLiveStreamComments, oldest first.
    void OpenLiveComments(int32_t ProdID, int32_t Event_) const;
    // One comment of the signed-in account (RName), stamped by the server's clock.
    void PostLiveComment(int32_t ProdID, int32_t Event_, const std::string& Comment) const;
    // Ties the account's own stream to the current event: makes its "ME" producer row when it has
    // none and its event 0 (or re-points it), leaving MyAssociation, MyEvent, MyBlock and
    // MyProducerID set.
    void JoinBroadcast();

    // the event search into DoruMod->wEvents (ordinary and producer variants); the text is the
    // main screen's search field. Nothing happens while the database is not connected.
    void ShowEvents(const std::string& EventLookupText = {});
    void ShowTestEvents(const std::string& EventLookupText = {});
    // The search profile: one wNames column of the account written at once, and the choices of
    // its drop-downs.
    void WriteProfileColumn(const std::string& column, platform::db::Value value) const;
    std::vector<std::string> EventCategories() const;
    std::vector<std::string> EventTypes(const std::string& Category) const;
    std::vector<std::string> AssociationNames() const;

    // classes, rounds and entries of the current event (AppUnits_Rounds.cpp); the round is
    // EClass and ERound
    std::vector<std::string> RaceClasses() const;                          // by EOrder
    std::vector<RoundItem> ClassRounds(const std::string& EClass_) const;  // by round number
    std::vector<ComingPair> WhosComing() const;  // distinct name and city of race lines, by name
    RoundFacts GetRoundFacts() const;
    std::vector<RoundEntry> RoundEntries(EntryOrder order) const;
    std::optional<DivisionFormat> GetDivisionFormat(const std::string& EFormat) const;
    // The round's entries into DoruMod->GamesStandings (by place) and JudgedStandings (by score,
    // highest first); REC breaks ties so that rows keep their order between refreshes.
    void RefreshGamesStandings();
    void RefreshJudgedStandings();
    // How many transactions changed the round (its entries, its row or its division format), as
    // the database counts them: the standings read their rows again only when this moved.
    int64_t RoundChanges() const;
    // The round's timed entries, fastest first, holding only the name, horse and times.
    std::vector<RoundEntry> TimedStandingsEntries() const;
    // The current class round with its event, as a standings view remembers what it was built
    // from.
    std::string StandingsRoundKey() const;
    // Opens a standings dataset on `sql` unless it is open on the same round at the same count.
    void RefreshStandingsDataset(platform::db::Dataset& standings, RoundChangeMark& mark,
                                 const char* sql) const;

    // the archive screen: archives, their file lists, comments and highlights
    // (AppUnits_Archives.cpp) The current event's finished, archived recordings that are not
    // products, by EOrder (at most 1000, the chooser's slots).
    std::vector<ArchiveChoice> ArchiveChoices() const;
    // Where the web server of the installation setting [Web] ArchiveListURL lists one archive's
    // files; an empty setting is an error naming it. The request itself is FetchArchiveList.
    std::string ArchiveFileListAddress(int32_t ProdID_, int32_t Event_,
                                       const std::string& RndName) const;
    // Every comment on the event's archives into DoruMod->wVODComments, oldest first.
    void RefreshVODComments(int32_t ProdID_, int32_t Event_) const;
    void InsertVODComment(int32_t ProdID_, int32_t Event_, const std::string& Comment,
                          const std::string& Directory) const;
    // The signed-in account's highlights of one file that are not deleted, in database order.
    std::vector<Highlight> ViewerHighlights(int32_t ProdID_, int32_t Event_,
                                            const std::string& FileName) const;
    // Stores a highlight of the signed-in account, public and not deleted, stamped by the server.
    void InsertHighlight(int32_t ProdID_, int32_t Event_, const Highlight& h) const;
    // Every highlight of the event into DoruMod->VideoBookmarks, whatever its account or flags.
    void RefreshVideoBookmarks(int32_t ProdID_, int32_t Event_) const;

    // timing log, version, device, builders
    void StartStopWatch();
    void ReportElapsedTime(const std::string& s);
    void SetAppVersion();
    std::string GetDeviceID();
    std::string FormStreamNameString(int iPID, int iFieldNum) const;
    // The recording-control addresses carry the login: never log them.
    std::string FormHTTPStartRecordingString(const std::string& sUsername,
                                             const std::string& sPassword, const std::string& sIP,
                                             const std::string& sPort, const std::string& sAppname,
                                             const std::string& sStreamname) const;
    std::string FormHTTPStopRecordingString(const std::string& sUsername,
                                            const std::string& sPassword, const std::string& sIP,
                                            const std::string& sPort, const std::string& sAppname,
                                            const std::string& sStreamname) const;

    // own events (AppUnits_MyEvents.cpp); the event is ProducerID, Association and Event
    void OpenMyEvent();                             // its wEvents row into DoruMod->wMyEvent
    std::vector<std::string> MyEventTypes() const;  // distinct wApps.App, ascending
    // AppImage of the type's one wApps row; empty for no row or several.
    std::string MyEventBannerFor(const std::string& EType) const;
    // Posts wMyEvent when it is being edited or inserted: checked first (a refusal is thrown with
    // its message and nothing is posted); PAYALL follows PAYWATCH; with takeTypeBanner an empty
    // BANNER_URL takes the type's picture.
    void PostMyEvent(bool takeTypeBanner);
    // What the controls hold goes into wMyEvent and its dates are checked (a refusal is thrown
    // with its message); nothing is posted.
    void TakeMyEventDates();
    bool MyEventStored() const;                     // the event's row exists in the database
    std::vector<std::string> MyEventJoins() const;  // its wJoins addresses, in database order
    // Stores the list as the event's joins in one transaction: addresses no longer listed are
    // deleted, new ones inserted once each (addresses compare without regard to case).
    void SaveMyEventJoins(const std::vector<std::string>& EMails) const;
    // Deletes an own ("ME") event with its joins in one transaction; closes wMyEvent.
    void DeleteMyEvent();

private:
    struct SessionBinding {
        std::string outcome;  // "OK", "WRONG", "LOCKED" (SIGN_IN)
        int32_t custID = 0;
        bool renew = false;  // the stored hash has less than the database's cost
    };
    // The keys the password derives under each stored salt of the address, in SIGN_IN's order.
    std::string SignInKeys(const std::string& email, const std::string& password) const;
    SessionBinding BindSession(const std::string& email, const std::string& keys);
    int PasswordCost() const;
    // The key of the signed-in account's own salt and cost; empty when not bound.
    std::string OwnPasswordKey(const std::string& password) const;
    // CHANGE_EMAIL_PASSWORD's outcome; an empty new password keeps the stored one.
    std::string ChangeSessionPassword(const std::string& currentKey, const std::string& newEmail,
                                      const std::string& newPassword);
    void RenewPasswordHash(const std::string& email, const std::string& password,
                           const std::string& keys);
    void ForgetSessionProof();
    // What binds a new attachment again: the address and its keys (never the password).
    std::string sessionEmail_;
    std::string sessionKeys_;
};

// The one instance, created by the data module at start-up.
extern TAppObj* AppObj;
