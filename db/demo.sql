/*
 * Demo data for a fresh service database (after schema.sql and procedures.sql):
 *   isql-fb -q -bail <database> -i demo.sql
 *
 * Demo accounts (all with the password demo2026 - demo data only, never for a real server):
 *   demo@tavrolan.test      ordinary account with invoices, open lines, family, animals, favourites
 *   producer@tavrolan.test  producer account (also sees test events), owns producer 1
 *   guest@tavrolan.test     search profile filtered by location (city typed in lower case)
 *   coach@tavrolan.test     search profile filtered by category and type; owns a team
 *
 * Dates are relative to CURRENT_DATE, so the events stay "around today" whenever this is loaded.
 * Rows that other rows refer to get explicit keys below 100; the identities are restarted at the
 * end so that new rows continue above them.
 */

/* ---- Company defaults: ledger account names and the bank processing fee ------------------- */
INSERT INTO wDefaults (Company, AdSales, BankFees, Bill_Min, CPayments, CSales, FSales,
                       PSales, PWSales, Sales, TSales)
VALUES ('tavrolan', 'AdSales', 'BankFees', 1.5000, 'CPayments', 'CSales', 'FSales',
        'PSales', 'PWSales', 'Sales', 'TSales');

/* ---- Server blocks: 1 = media server and the FTP server of the updates -------------------- */
/* The update server takes anonymous logins; no password is kept here. */
INSERT INTO wBlocks (Block, Media_Host, Media_Port, URL_Broadcasts, URL_Streams, URL_Channels,
                     FTP_Enabled, FTP_Host, FTP_Port, FTP_Username, FTP_Password,
                     FTP_UpdatesDir, FTP_ImagesDir, FTP_VideoAdsDir, FTP_BroadcastsDir)
VALUES (1, '127.0.0.1', 1935, 'http://127.0.0.1:8080/broadcasts', 'http://127.0.0.1:8080/streams',
        'http://127.0.0.1:8080/channels',
        TRUE, '127.0.0.1', 2121, 'anonymous', '',
        '/updates', '/images', '/videoads', '/broadcasts');
INSERT INTO wBlocks (Block, Media_Host, Media_Port, FTP_Enabled)
VALUES (2, '127.0.0.1', 1936, FALSE);
INSERT INTO wBlocks (Block, Media_Host, Media_Port, FTP_Enabled)
VALUES (3, '127.0.0.1', 1937, FALSE);

/* ---- Lookups: associations, categories and types, classes per sport ----------------------- */
/* 'ME' and 'DEMO1' are event associations only; they are not offered in the drop-downs. */
INSERT INTO wAssociations (ASSOCIATION, DESCRIPTION) VALUES ('HDS',  'Heartland Dressage Society');
INSERT INTO wAssociations (ASSOCIATION, DESCRIPTION) VALUES ('PYSL', 'Prairie Youth Soccer League');
INSERT INTO wAssociations (ASSOCIATION, DESCRIPTION) VALUES ('TBRA', 'Tavrolan Barrel Racing Association');

INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Equine', 'Barrel Racing', 'http://127.0.0.1:8080/pictures/101.png');
INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Equine', 'Dressage',      'http://127.0.0.1:8080/pictures/102.png');
INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Equine', 'Team Roping',   'http://127.0.0.1:8080/pictures/103.png');
INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Team Sports', 'Soccer',   'http://127.0.0.1:8080/pictures/104.png');
INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Team Sports', 'Baseball', 'http://127.0.0.1:8080/pictures/105.png');
INSERT INTO wApps (ECategory, App, AppImage) VALUES ('Personal', 'Home Video',  'http://127.0.0.1:8080/pictures/106.png');

INSERT INTO wAppClasses (App, EClass) VALUES ('Soccer', 'U10');
INSERT INTO wAppClasses (App, EClass) VALUES ('Soccer', 'U12');
INSERT INTO wAppClasses (App, EClass) VALUES ('Soccer', 'U14');
INSERT INTO wAppClasses (App, EClass) VALUES ('Baseball', 'Minors');
INSERT INTO wAppClasses (App, EClass) VALUES ('Baseball', 'Majors');
INSERT INTO wAppClasses (App, EClass) VALUES ('Barrel Racing', 'Open 4D');
INSERT INTO wAppClasses (App, EClass) VALUES ('Barrel Racing', 'Youth');

/* ---- Versions: the client's row (installed version 100129, so no update is pending) -------- */
INSERT INTO wVersion (App, Download, Version, fSource, fDest, Register, UnRegisterFilter, RegisterFilter)
VALUES ('TVRapp', TRUE, 100129, 'KXUpdate9.zip', 'KXUpdate9', FALSE, '', '');
INSERT INTO wVersionDet (App, Rec, Enabled, Version, fSource, fDest, fSize, KeepIfExists)
VALUES ('TVRapp', 1, TRUE, 100129, 'tavrolan.zip', 'tavrolan', 0, FALSE);

/* ---- Accounts ----------------------------------------------------------------------------- */
/* UPassword: PBKDF2-HMAC-SHA256, 100000 iterations, 16-byte salt, 32-byte key, of "demo2026". */
INSERT INTO wNames (CustID, EMail, UPassword, RName, Address, City, State, Zip, Country, Phone,
                    Bank_Name, Bank_Route, Account_Name, Account_Number, Savings,
                    Priv, Producer, isContract, Bank_Online, ACH_Commissions, Restricted, BackOffice,
                    Created, Terms)
VALUES (1, 'demo@tavrolan.test',
        'pbkdf2_sha256$100000$VqhA3yqi3CyUS9RVhdW8Cg==$5jFMpWN6L0OjaC499gdnxgqyNkwwfKz1cJNLgOlzAyg=',
        'Dana Demo', '100 Main Street', 'Amarillo', 'TX', '79101', 'USA', '555-0100',
        'Demo Savings Bank', '000000000', 'Dana Demo', '0000123456', FALSE,
        'Guest', FALSE, TRUE, TRUE, TRUE, FALSE, FALSE,
        CURRENT_DATE - 400, 'Cash');

INSERT INTO wNames (CustID, EMail, UPassword, RName, Address, City, State, Zip, Country, Phone,
                    Priv, Producer, isContract, Bank_Online, ACH_Commissions, Restricted, BackOffice,
                    Created, Terms)
VALUES (2, 'producer@tavrolan.test',
        'pbkdf2_sha256$100000$uIgEsQvkOeFPSGba1unHCw==$LOD2j6x3riDPzgIh5p3jSnY+pAZUmhc4ittPIDCBobw=',
        'Pat Producer', '1000 N Grand Street', 'Amarillo', 'TX', '79107', 'USA', '555-0101',
        'Producer', TRUE, TRUE, TRUE, TRUE, FALSE, FALSE,
        CURRENT_DATE - 900, 'Cash');

INSERT INTO wNames (CustID, EMail, UPassword, RName, City, State, Country,
                    Use_Location, ECity, EState,
                    Priv, Producer, isContract, Bank_Online, ACH_Commissions, Restricted, BackOffice,
                    Created, Terms)
VALUES (3, 'guest@tavrolan.test',
        'pbkdf2_sha256$100000$NG4jKY7AppAdBGnfiTPAeA==$TpooaKtwiH+DOE8fqITJhLsN3ZqUiwEMcVBoJVttnvs=',
        'Gale Guest', 'Canyon', 'TX', 'USA',
        TRUE, 'amarillo', '',
        'Guest', FALSE, TRUE, TRUE, TRUE, FALSE, FALSE,
        CURRENT_DATE - 10, 'Cash');

INSERT INTO wNames (CustID, EMail, UPassword, RName, City, State, Country,
                    Use_Category, ECategory, EType,
                    Priv, Producer, isContract, Bank_Online, ACH_Commissions, Restricted, BackOffice,
                    Created, Terms)
VALUES (4, 'coach@tavrolan.test',
        'pbkdf2_sha256$100000$AvmjKjNi1A8FG3NKoHk4Mw==$njKfmBlY/uMHztdwsFusll4Pon/Uf8mh9C8c02CCfz4=',
        'Cory Coach', 'Dodge City', 'KS', 'USA',
        TRUE, 'Team Sports', 'Soccer',
        'Guest', FALSE, TRUE, TRUE, TRUE, FALSE, FALSE,
        CURRENT_DATE - 120, 'Cash');

/* ---- Producers ---------------------------------------------------------------------------- */
INSERT INTO wProducers (ProducerID, Association, CustID, Block_Num, RNAME, Address, City, State, Zip,
                        Contact, Phone, Email)
VALUES (1, 'TBRA', 2, 1, 'Lone Star Arena Productions', '1000 N Grand Street', 'Amarillo', 'TX', '79107',
        'Pat Producer', '555-0101', 'producer@tavrolan.test');
INSERT INTO wProducers (ProducerID, Association, Block_Num, RNAME, Address, City, State, Zip,
                        Contact, Phone, Email)
VALUES (2, 'PYSL', 2, 'Prairie Cup Media', '200 Wyatt Earp Blvd', 'Dodge City', 'KS', '67801',
        'Sam Striker', '555-0102', 'media@prairiecup.test');
INSERT INTO wProducers (ProducerID, Association, Block_Num, RNAME, Address, City, State, Zip,
                        Contact, Phone, Email)
VALUES (3, 'HDS', 3, 'Heartland Dressage Society', '31 Equestrian Way', 'Topeka', 'KS', '66604',
        'Lee Lipizzan', '555-0103', 'office@heartlanddressage.test');
INSERT INTO wProducers (ProducerID, Association, Block_Num, RNAME, City, State, Contact, Email)
VALUES (4, 'DEMO1', 1, 'Tavrolan Demo Channel', 'Amarillo', 'TX', 'Tavrolan', 'demo-channel@tavrolan.test');
/* demo@'s own producer row, as the client makes it: association 'ME', block 0 */
INSERT INTO wProducers (ProducerID, Association, CustID, Block_Num)
VALUES (5, 'ME', 1, 0);
/* guest@'s own producer row: the joined phone stream the demo publishes is guest@'s, so the
   address demo@ is shown on Join (Phone/PID_5) is free for demo@ to publish to. */
INSERT INTO wProducers (ProducerID, Association, CustID, Block_Num)
VALUES (6, 'ME', 3, 0);

/* ---- Events of producer 1 (TBRA, Amarillo) ------------------------------------------------ */
/* Running now: registrations, waiver, animals, every results screen, broadcast live. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, CDate, BANNER_URL,
                     Schedule, Broadcast, AllowJoin, TakeRegs, POSTDISCLAIMER, DISCLAIMER, HorsesOn,
                     Drags, Draws, Standings, Results, TIMED,
                     Arena, Approved, Contact, Dress, Eligibility, MemberDues, Rules, WebSite)
VALUES (1, 'TBRA', 1, 'Spring Barrel Classic', 'Barrel Racing', 'Equine',
        'Three days of open and youth barrel racing, 4D format, broadcast live from the main arena.',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE - 1, TIME '08:00:00', CURRENT_DATE + 1, TIME '18:00:00', CURRENT_DATE + 1,
        'http://127.0.0.1:8080/pictures/1.png',
        TRUE, TRUE, TRUE, TRUE, TRUE,
        'I ride at my own risk and release the producer and the fairgrounds from any claim.', TRUE,
        TRUE, TRUE, TRUE, TRUE, TRUE,
        'Main Arena', 'TBRA approved', 'Pat Producer, 555-0101', 'Western attire, boots and hat',
        'Open to TBRA members in good standing', 'TBRA dues 25.00 per year',
        'TBRA rule book applies. Knocked barrel: 5 seconds.', 'http://127.0.0.1:8080/tbra');

/* Future, pay-to-watch with a pass for the whole event (not bought by any demo account). */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, CDate, BANNER_URL,
                     Schedule, Broadcast, TakeRegs, HorsesOn, Draws, TIMED,
                     PayWatch, PayAll, PayAllAmt, PWText)
VALUES (1, 'TBRA', 2, 'Summer Barrel Futurity', 'Barrel Racing', 'Equine',
        'Futurity and derby for young horses.',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE + 10, TIME '09:00:00', CURRENT_DATE + 12, TIME '17:00:00', CURRENT_DATE + 8,
        'http://127.0.0.1:8080/pictures/2.png',
        TRUE, TRUE, TRUE, TRUE, TRUE, TRUE,
        TRUE, TRUE, 15.0000,
        'One pass covers all three days of live video and the archives.');

/* Past, broadcast and archived (see wArchives); results and standings remain. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, CDate, BANNER_URL,
                     Schedule, Broadcast, HorsesOn, Standings, Results, TIMED)
VALUES (1, 'TBRA', 3, 'Winter Barrel Finals', 'Barrel Racing', 'Equine',
        'Season finals of the TBRA.',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE - 30, TIME '08:00:00', CURRENT_DATE - 28, TIME '18:00:00', CURRENT_DATE - 33,
        'http://127.0.0.1:8080/pictures/3.jpg',
        TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);

/* Test mode, not scheduled: only producer accounts find it. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     TestMode, Schedule, Broadcast)
VALUES (1, 'TBRA', 4, 'Arena Camera Test', 'Barrel Racing', 'Equine',
        'Camera and encoder check before the next show.',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE, TIME '07:00:00', CURRENT_DATE, TIME '20:00:00',
        'http://127.0.0.1:8080/pictures/4.png',
        TRUE, FALSE, TRUE);

/* Neither scheduled nor in test mode: nobody's search lists it. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL)
VALUES (1, 'TBRA', 5, 'Fall Roping Jackpot', 'Team Roping', 'Equine',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE + 60, TIME '10:00:00', CURRENT_DATE + 60, TIME '16:00:00',
        'http://127.0.0.1:8080/pictures/5.png');

/* ---- Events of producer 2 (PYSL, Dodge City): a tournament and a clinic ------------------- */
/* Tournament header: the only tournament row the search lists. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Tournament, THeader, TPID, TEvent, Broadcast,
                     Standings, Results, GAMES)
VALUES (2, 'PYSL', 1, 'Prairie Cup Tournament', 'Soccer', 'Team Sports',
        'Youth soccer tournament on two fields; every field is streamed.',
        'Prairie Sports Complex, 200 Wyatt Earp Blvd', 'Dodge City', 'KS',
        CURRENT_DATE - 2, TIME '08:30:00', CURRENT_DATE + 2, TIME '19:00:00',
        'http://127.0.0.1:8080/pictures/6.jpg',
        TRUE, TRUE, TRUE, 2, 1, TRUE,
        TRUE, TRUE, TRUE);

/* Tournament members: never listed by the search, streamed under the header. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Tournament, THeader, TPID, TEvent, Broadcast, GAMES)
VALUES (2, 'PYSL', 2, 'Prairie Cup - Field 1', 'Soccer', 'Team Sports',
        'Prairie Sports Complex, 200 Wyatt Earp Blvd', 'Dodge City', 'KS',
        CURRENT_DATE - 2, TIME '08:30:00', CURRENT_DATE + 2, TIME '19:00:00',
        'http://127.0.0.1:8080/pictures/7.png',
        TRUE, TRUE, FALSE, 2, 1, TRUE, TRUE);
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Tournament, THeader, TPID, TEvent, Broadcast, GAMES)
VALUES (2, 'PYSL', 3, 'Prairie Cup - Field 2', 'Soccer', 'Team Sports',
        'Prairie Sports Complex, 200 Wyatt Earp Blvd', 'Dodge City', 'KS',
        CURRENT_DATE - 2, TIME '08:30:00', CURRENT_DATE + 2, TIME '19:00:00',
        'http://127.0.0.1:8080/pictures/8.png',
        TRUE, TRUE, FALSE, 2, 1, TRUE, TRUE);

/* Ended yesterday; pay-to-watch without a whole-event pass. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Broadcast, PayWatch, PayAll, PWText)
VALUES (2, 'PYSL', 4, 'Youth Soccer Clinic', 'Soccer', 'Team Sports',
        'Three evenings of coaching for U10 to U14 players.',
        'Prairie Sports Complex, 200 Wyatt Earp Blvd', 'Dodge City', 'KS',
        CURRENT_DATE - 3, TIME '17:30:00', CURRENT_DATE - 1, TIME '20:00:00',
        'http://127.0.0.1:8080/pictures/9.jpg',
        TRUE, TRUE, TRUE, FALSE,
        'Watching is charged per evening by the league.');

/* Ended, broadcast and archived, selling a pass for the whole event (bought by no demo account):
   buying it continues to the archive screen. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Broadcast, Archived, PayWatch, PayAll, PayAllAmt, PWText)
VALUES (2, 'PYSL', 5, 'Panhandle Soccer Festival', 'Soccer', 'Team Sports',
        'Spring festival of the league; every game was streamed and is archived.',
        'Guymon Sports Park, 10 NE 5th Street', 'Guymon', 'OK',
        CURRENT_DATE - 8, TIME '09:00:00', CURRENT_DATE - 6, TIME '18:00:00',
        'http://127.0.0.1:8080/pictures/8.png',
        TRUE, TRUE, TRUE, TRUE, TRUE, 12.5000,
        'The pass opens the archived games of the festival.');

/* ---- Events of producer 3 (HDS, Topeka) --------------------------------------------------- */
/* Starts tomorrow; judged; pay-to-watch pass already bought by demo@ (invoice 2). */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, CDate, BANNER_URL,
                     Schedule, Broadcast, TakeRegs, POSTDISCLAIMER, DISCLAIMER, HorsesOn,
                     Standings, Results, JUDGED,
                     PayWatch, PayAll, PayAllAmt, PWText, Dress, WebSite)
VALUES (3, 'HDS', 1, 'Heartland Dressage Open', 'Dressage', 'Equine',
        'Training level to Grand Prix, judged by a panel of three.',
        'Heartland Equestrian Center, 31 Equestrian Way', 'Topeka', 'KS',
        CURRENT_DATE + 1, TIME '08:00:00', CURRENT_DATE + 2, TIME '17:00:00', CURRENT_DATE,
        'https://127.0.0.1:8443/pictures/10.png',
        TRUE, TRUE, TRUE, TRUE,
        'Riders wear approved helmets at all times and accept the society''s liability terms.', TRUE,
        TRUE, TRUE, TRUE,
        TRUE, TRUE, 9.9900, 'The pass covers both days.', 'Show attire', 'http://127.0.0.1:8080/hds');

/* Every feature flag false, not broadcast: the hub offers only its fixed entries. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL, Schedule)
VALUES (3, 'HDS', 2, 'Dressage Clinic Day', 'Dressage', 'Equine',
        'A day of lessons; no video.',
        'Heartland Equestrian Center, 31 Equestrian Way', 'Topeka', 'KS',
        CURRENT_DATE + 20, TIME '09:00:00', CURRENT_DATE + 20, TIME '15:00:00',
        'http://127.0.0.1:8080/pictures/11.png', TRUE);

/* ---- Event of producer 4: association DEMO1, never listed by the search ------------------- */
INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Memo,
                     Address, City, State, BDate, BTIME, EDate, ETIME, BANNER_URL,
                     Schedule, Broadcast)
VALUES (4, 'DEMO1', 1, 'Demo Channel Showcase', 'Barrel Racing', 'Equine',
        'Showcase stream of the service.',
        'Tri-State Fairgrounds, 1000 N Grand Street', 'Amarillo', 'TX',
        CURRENT_DATE - 1, TIME '00:00:00', CURRENT_DATE + 30, TIME '23:59:00',
        'http://127.0.0.1:8080/pictures/12.jpg',
        TRUE, TRUE);

/* ---- Own events of demo@ (producer 5, association ME), written as the client writes them --- */
INSERT INTO wEvents (ProducerID, Association, Event, Schedule, Tournament, THeader, TestMode, Broadcast,
                     EName, EType, Memo, PayWatch, PayAllAmt, AllowJoin,
                     BDate, BTIME, EDate, ETIME, BANNER_URL)
VALUES (5, 'ME', 1, TRUE, FALSE, FALSE, FALSE, TRUE,
        'Dana''s Practice Runs', 'Barrel Racing', 'Evening practice at home, streamed from the phone.',
        FALSE, 0, TRUE,
        CURRENT_DATE, TIME '18:00:00', CURRENT_DATE + 7, TIME '20:00:00',
        'http://127.0.0.1:8080/pictures/101.png');
/* The Join row (event 0): demo@'s own stream tied to the running Spring Barrel Classic. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, Tournament, THeader, TPID, TEvent)
VALUES (5, 'ME', 0, 'Dana Demo', TRUE, FALSE, 1, 1);
/* guest@'s Join row, tied to the same event: its stream (Phone/PID_6) is the one published. */
INSERT INTO wEvents (ProducerID, Association, Event, EName, Tournament, THeader, TPID, TEvent)
VALUES (6, 'ME', 0, 'Gale Guest', TRUE, FALSE, 1, 1);

INSERT INTO wJoins (ProducerID, Association, Event, EMail) VALUES (5, 'ME', 1, 'guest@tavrolan.test');

/* ---- Live video: cameras, fields and live comments (streams: services/demo_publishers.sh) --- */
/* The Spring Barrel Classic (PP_User/PID_1) and the joined phone streams (Dana's Phone/PID_5,
   published only when demo@ joins, and Gale's Phone/PID_6) are listed together; the first two
   have camera buttons of their own. */
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (1, 0, 1, FALSE, 'rtmp://127.0.0.1:1935/PP_User/PID_1_Alley', 'Alley');
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (1, 0, 2, FALSE, 'rtmp://127.0.0.1:1935/PP_User/PID_1_Timer', 'Timer');
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (5, 0, 1, FALSE, 'rtmp://127.0.0.1:1935/Phone/PID_5_Back', 'Back');
INSERT INTO WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)
VALUES (1, 1, 'Blaze looks fast this morning!', CURRENT_TIMESTAMP - 0.05, 3, 'Gale Guest');
INSERT INTO WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)
VALUES (1, 1, 'Good luck in the second go, everyone.', CURRENT_TIMESTAMP - 0.02, 1, 'Dana Demo');
INSERT INTO WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)
VALUES (5, 0, 'Streaming from the alley, the horses are warming up.', CURRENT_TIMESTAMP - 0.04, 1, 'Dana Demo');
INSERT INTO WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)
VALUES (5, 0, 'We see you, Dana!', CURRENT_TIMESTAMP - 0.01, 3, 'Gale Guest');
/* The Prairie Cup's two field events both stream under their producer (PP_User/PID_2). */
INSERT INTO WLIVESTREAMCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME)
VALUES (2, 2, 'Comets up 2-1 at the half.', CURRENT_TIMESTAMP - 0.03, 4, 'Cory Coach');
/* The Heartland Dressage Open streams per field: two fields, each with a default camera that
   carries its own address, and a judge's camera each. */
UPDATE wEvents SET FieldStream = TRUE WHERE ProducerID = 3 AND Association = 'HDS' AND Event = 1;
INSERT INTO wFields (ProducerID, FieldNum, Schedule) VALUES (3, 1, TRUE);
INSERT INTO wFields (ProducerID, FieldNum, Schedule) VALUES (3, 2, TRUE);
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (3, 1, 1, TRUE, 'rtmp://127.0.0.1:1937/PP_User/HDS_Field1', 'Arena A');
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (3, 2, 1, TRUE, 'rtmp://127.0.0.1:1937/PP_User/HDS_Field2', 'Arena B');
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (3, 1, 2, FALSE, 'rtmp://127.0.0.1:1937/PP_User/HDS_Field1_Judge', 'Judge A');
INSERT INTO wMedia (ProducerID, FieldNum, MPos, Def, IP, Description)
VALUES (3, 2, 2, FALSE, 'rtmp://127.0.0.1:1937/PP_User/HDS_Field2_Judge', 'Judge B');

/* ---- Schedules (looked up by association and event number) -------------------------------- */
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('TBRA', 1, 1, 'Day 1, 8:00 am: Open 4D, first go');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('TBRA', 1, 2, 'Day 2, 8:00 am: Youth, then Open 4D second go');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('TBRA', 1, 3, 'Day 3, 1:00 pm: Exhibition rounds and awards');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('TBRA', 2, 1, 'Futurity go-rounds daily from 9:00 am; derby final on the last day');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('PYSL', 1, 1, 'Group games on fields 1 and 2, every hour from 8:30 am');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('PYSL', 1, 2, 'Semi-finals and final on the last day from 1:00 pm');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('HDS', 1, 1, 'Training and first level tests on day 1');
INSERT INTO wSchedule (Association, Event, EORDER, COMMENTS) VALUES ('HDS', 1, 2, 'Upper levels and freestyle on day 2');

/* ---- Archives: the finals are archived; the running classic is still recording ------------ */
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (1, 3, FALSE, TRUE, TRUE, 1, CURRENT_DATE - 30, TIME '09:00:00', 'Open 4D first go', 'tbra3_r1');
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (1, 3, FALSE, TRUE, TRUE, 2, CURRENT_DATE - 28, TIME '13:30:00', 'Short go', 'tbra3_r2');
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (1, 1, FALSE, FALSE, FALSE, 1, CURRENT_DATE - 1, TIME '08:00:00', 'Open 4D first go', 'tbra1_r1');
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (2, 1, FALSE, TRUE, TRUE, 1, CURRENT_DATE - 2, TIME '08:30:00', 'Day 1 group games', 'pysl1_d1');
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (2, 5, FALSE, TRUE, TRUE, 1, CURRENT_DATE - 8, TIME '09:00:00', 'Festival group games', 'pysl5_d1');
INSERT INTO wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, ATime, Description, RndName)
VALUES (2, 5, FALSE, TRUE, TRUE, 2, CURRENT_DATE - 6, TIME '14:00:00', 'Festival final', 'pysl5_d3');

/* ---- Comments and highlights on the finals' archives -------------------------------------- */
/* The comment list holds both archives' comments; the highlights lie in the first file of the first
   go: two of demo@ (one of them deleted, so only one is offered) and one of producer@. */
INSERT INTO WVODCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME, DIRECTORY)
VALUES (1, 3, 'What a first run!', CURRENT_DATE - 29 + TIME '10:15:00', 1, 'Dana Demo', 'tbra3_r1');
INSERT INTO WVODCOMMENTS (PRODID, EVENT, COMMENT, COMMENTDATE, CUSTID, USERNAME, DIRECTORY)
VALUES (1, 3, 'The short go was close all the way.', CURRENT_DATE - 27 + TIME '18:40:00', 2, 'Pat Producer', 'tbra3_r2');
INSERT INTO VIDEOBOOKMARKS (CUSTID, VIDEONAME, FILENAME, STARTPOINTER, ENDPOINTER, IMAGEPOINTER,
                            EVENTID, PRODID, DELETED, PUBLIC, CREATEDDATE)
VALUES (1, 'Clean second barrel', 'tbra3_r1_part1.mp4', 4, 9, 6, 3, 1, FALSE, TRUE, CURRENT_DATE - 29 + TIME '11:00:00');
INSERT INTO VIDEOBOOKMARKS (CUSTID, VIDEONAME, FILENAME, STARTPOINTER, ENDPOINTER, IMAGEPOINTER,
                            EVENTID, PRODID, DELETED, PUBLIC, CREATEDDATE)
VALUES (1, 'Tipped barrel (removed)', 'tbra3_r1_part1.mp4', 12, 15, 13, 3, 1, TRUE, TRUE, CURRENT_DATE - 29 + TIME '11:05:00');
INSERT INTO VIDEOBOOKMARKS (CUSTID, VIDEONAME, FILENAME, STARTPOINTER, ENDPOINTER, IMAGEPOINTER,
                            EVENTID, PRODID, DELETED, PUBLIC, CREATEDDATE)
VALUES (2, 'Fastest turn of the day', 'tbra3_r1_part1.mp4', 14, 18, 16, 3, 1, FALSE, FALSE, CURRENT_DATE - 28 + TIME '09:30:00');

/* ---- Classes, rounds, items, a division format and entries of the Spring Barrel Classic ---- */
INSERT INTO wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, Carry, Fee, Comments)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, TRUE, TRUE, FALSE, 35.0000, 'Two go-rounds, one entry fee');
INSERT INTO wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, Carry, Fee, Comments)
VALUES (1, 'TBRA', 1, 'Youth', 2, TRUE, TRUE, FALSE, 25.0000, 'Riders 18 and under');
INSERT INTO wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, Carry, Fee, Comments)
VALUES (1, 'TBRA', 1, 'Exhibition', 3, FALSE, FALSE, TRUE, 0, 'Paid per round');

INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, RDraw, TPos, EFormat, Fee)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 'First go', TRUE, 2, '4D', 0);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, RDraw, TPos, EFormat, Fee)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Second go', FALSE, 1, '4D', 0);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, RDraw, TPos, EFormat, Fee)
VALUES (1, 'TBRA', 1, 'Youth', 1, 'Youth go', TRUE, 0, '4D', 0);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, Fee, Carry)
VALUES (1, 'TBRA', 1, 'Exhibition', 1, 'Morning exhibition', 10.0000, TRUE);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, Fee, Pick)
VALUES (1, 'TBRA', 1, 'Exhibition', 2, 'Evening exhibition', 10.0000, TRUE);

INSERT INTO wItems (ProducerID, Association, Event, Rep, Description, Fee)
VALUES (1, 'TBRA', 1, TRUE, 'Stall (per entry)', 20.0000);

INSERT INTO wFormats (ProducerID, Association, EFormat, D1, D2, D3, D4, D5, D6, D1T, D2T, D3T, D4T, D5T, D6T)
VALUES (1, 'TBRA', '4D', 1, 1, 1, 1, 0, 0, 0.5, 1.0, 1.5, 0, 0, 0);

INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, CUSTID, RNAME, HORSE, RDIV, PLACE,
                     DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME, RMONEY)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 1, 'Dana Demo', 'Blaze', '1D', 1, 1, 1, 1, FALSE, 15.112, 15.112, 120);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, RDIV, PLACE,
                     DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME, RMONEY)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 'Jo Rivera', 'Smoke', '1D', 2, 1, 2, 2, FALSE, 15.340, 15.340, 80);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, RDIV, PLACE,
                     DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME, RMONEY)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 'Mel Carter', 'Juniper', '2D', 1, 1, 3, 3, TRUE, 15.702, 15.702, 60);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, RDIV, PLACE,
                     DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME, RMONEY)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 'Ash Whitley', 'Copper', '3D', 1, 2, 4, 4, FALSE, 16.215, 16.215, 40);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, RDIV, PLACE,
                     DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME, RMONEY)
VALUES (1, 'TBRA', 1, 'Open 4D', 1, 'Kit Morgan', 'Dash', '', 0, 2, 5, 5, FALSE, 0, 0, 0);

/* Second go of the Open 4D: twelve entries in run order, drags break at runs 1 and 5; the
   arena stands at run 1. */
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Dana Demo', 'Blaze', 1, 12, 1, TRUE, 15.480, 15.480);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Jo Rivera', 'Smoke', 1, 11, 2, FALSE, 15.905, 15.905);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Mel Carter', 'Juniper', 1, 10, 3, FALSE, 16.020, 16.020);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Ash Whitley', 'Copper', 1, 9, 4, FALSE, 16.600, 16.600);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Kit Morgan', 'Dash', 1, 8, 5, TRUE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Sam Baker', 'Rosie', 1, 7, 6, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Lee Grant', 'Pistol', 1, 6, 7, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Tory Hale', 'Sunny', 1, 5, 8, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Jess Lane', 'Biscuit', 1, 4, 9, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Drew Park', 'Ranger', 1, 3, 10, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Cody Reyes', 'Shadow', 1, 2, 11, FALSE, 0.000, 0.000);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, DGROUP, RDRAW, RUN, RDRAG, RTIME, VTIME)
VALUES (1, 'TBRA', 1, 'Open 4D', 2, 'Robin Demo', 'Pepper', 1, 1, 12, FALSE, 0.000, 0.000);

/* ---- Classes, rounds and entries of the Prairie Cup (games) and the Heartland Dressage Open
   (judged) ------------------------------------------------------------------------------------ */
INSERT INTO wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, Carry, Fee)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, TRUE, TRUE, FALSE, 0);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, Fee)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, 'Group A', 0);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, TEAM, PLACE, RANK, SEED, WINS, LOSSES, GTIES, RF, RA)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, 'Dodge City Comets', 'Dodge City Comets', 1, 'A', 1, 3, 0, 0, 9, 2);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, TEAM, PLACE, RANK, SEED, WINS, LOSSES, GTIES, RF, RA)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, 'Garden City Hawks', 'Garden City Hawks', 2, 'A', 3, 2, 1, 0, 6, 4);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, TEAM, PLACE, RANK, SEED, WINS, LOSSES, GTIES, RF, RA)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, 'Liberal Lions', 'Liberal Lions', 3, 'A', 2, 1, 1, 1, 4, 5);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, TEAM, PLACE, RANK, SEED, WINS, LOSSES, GTIES, RF, RA)
VALUES (2, 'PYSL', 1, 'U12 Boys', 1, 'Pratt Pioneers', 'Pratt Pioneers', 4, 'A', 4, 0, 3, 1, 2, 10);
INSERT INTO wClasses (ProducerID, Association, Event, EClass, EOrder, Race, UseFee, Carry, Fee)
VALUES (3, 'HDS', 1, 'Training Level', 1, TRUE, TRUE, FALSE, 30.0000);
INSERT INTO wClassesDet (ProducerID, Association, Event, EClass, Round, RName, Fee)
VALUES (3, 'HDS', 1, 'Training Level', 1, 'Test 1', 0);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, SEED, RTIME, VTIME)
VALUES (3, 'HDS', 1, 'Training Level', 1, 'Dana Demo', 'Pepper', 2, 68.250, 0);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, SEED, RTIME, VTIME)
VALUES (3, 'HDS', 1, 'Training Level', 1, 'Avery Hart', 'Maestro', 1, 72.105, 0);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, SEED, RTIME, VTIME)
VALUES (3, 'HDS', 1, 'Training Level', 1, 'Quinn Ellis', 'Solstice', 3, 65.900, 0);
INSERT INTO wRiders (PRODUCERID, ASSOCIATION, EVENT, ECLASS, ROUND, RNAME, HORSE, SEED, RTIME, VTIME)
VALUES (3, 'HDS', 1, 'Training Level', 1, 'Jules Marsh', 'Falco', 4, 70.480, 0);

/* ---- demo@'s family, animals, membership and favourites ----------------------------------- */
INSERT INTO wChildren (CUSTID, RNAME, CLUBNAME, TEAMNAME) VALUES (1, 'Casey Demo', 'Amarillo Riders', '');
INSERT INTO wChildren (CUSTID, RNAME, CLUBNAME, TEAMNAME) VALUES (1, 'Robin Demo', '', 'Dodge City Comets');

INSERT INTO wHorses (CUSTID, HORSE, HORDER, GORIGHT) VALUES (1, 'Dusty', 1, FALSE);
INSERT INTO wHorses (CUSTID, HORSE, HORDER, GORIGHT) VALUES (1, 'Blaze', 2, TRUE);
INSERT INTO wHorses (CUSTID, HORSE, HORDER, GORIGHT) VALUES (1, 'Pepper', 3, FALSE);

INSERT INTO wMembers (CUSTID, ASSOCIATION, STATE, DISTRICT, MEMBER, RANK, STATUS, STARTDATE, ENDDATE)
VALUES (1, 'TBRA', 'TX', '1', 'TBRA-1001', 'Open', 'Active', CURRENT_DATE - 200, CURRENT_DATE + 165);

INSERT INTO wFavorites (UserName, CustID, ProducerID, Association, Event) VALUES ('demo@tavrolan.test', 1, 1, 'TBRA', 1);
INSERT INTO wFavorites (UserName, CustID, ProducerID, Association, Event) VALUES ('demo@tavrolan.test', 1, 2, 'PYSL', 1);
INSERT INTO wFavorites (UserName, CustID, ProducerID, Association, Event) VALUES ('demo@tavrolan.test', 1, 3, 'HDS', 1);

/* ---- coach@'s team and roster ------------------------------------------------------------- */
INSERT INTO wTeams (TEAMID, CUSTID, TNAME, NICKNAME, MANAGER, COACH, EMAIL, TMOM, MEMAIL, TCITY, TSTATE, TCLASS, TSPORT)
VALUES (1, 4, 'Dodge City Comets', 'Comets', 'Cory Coach', 'Cory Coach', 'coach@tavrolan.test',
        'Morgan Parent', 'parent@tavrolan.test', 'Dodge City', 'KS', 'U12', 'Soccer');
INSERT INTO wRosters (CUSTID, TEAMID, PLAYER, DOB, POS, BO, EMAIL, ADDED, TCLASS)
VALUES (4, 1, 'Avery Swift', CURRENT_DATE - 4000, 'FW', 1, '', CURRENT_DATE - 90, 'U12');
INSERT INTO wRosters (CUSTID, TEAMID, PLAYER, DOB, POS, BO, EMAIL, ADDED, TCLASS)
VALUES (4, 1, 'Riley Stone', CURRENT_DATE - 4100, 'GK', 2, '', CURRENT_DATE - 90, 'U12');

/* ---- demo@'s billing ---------------------------------------------------------------------- */
/* Invoice 1: registration for the Winter Barrel Finals, paid by electronic cheque. An invoice
   is made unpaid and paid by the database's payment step once its lines are on it (below). */
INSERT INTO wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, CUSTNAME, PAYWATCH, TERMS,
                       ADDRESS, CSZ, INHOUSE, IMEMO, CHARGES, PAYMENT, BALANCE, PMTTYPE, PAID, IDATE)
VALUES (1, 1, 'TBRA', 3, 1, 'Dana Demo', FALSE, 'Cash',
        '100 Main Street', 'Amarillo, TX 79101', FALSE, 'Winter Barrel Finals',
        61.5000, 61.5000, 0, 'CH', FALSE, CURRENT_DATE - 34);

INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder, EClass,
                      JDate, RName, Horse, Race, Memo, FundedRec, ChargeRec, ComRec, Qty, Price, Credit,
                      Account, ShowDelBtn, Paid)
VALUES (1, 1, 'demo@tavrolan.test', 1, 'TBRA', 3, 1, 1, 'Open 4D',
        CURRENT_DATE - 35, 'Dana Demo', 'Dusty', TRUE, 'Open 4D', 0, 0, 0, 1, 40.0000, 40.0000,
        'Sales', TRUE, TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder,
                      JDate, Memo, FundedRec, ChargeRec, ComRec, Credit, Account, Fixed, Paid)
VALUES (2, 1, 'demo@tavrolan.test', 1, 'TBRA', 3, 1, 200,
        CURRENT_DATE - 35, 'Stall (per entry)', 0, 0, 0, 20.0000, 'FSales', TRUE, TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder,
                      JDate, Memo, FundedRec, DCFee, ChargeRec, ComRec, Credit, Account, Fixed, Paid)
VALUES (3, 1, 'demo@tavrolan.test', 1, 'TBRA', 3, 1, 100,
        CURRENT_DATE - 35, 'Bank Processing Fee', 0, TRUE, 0, 0, 1.5000, 'BankFees', TRUE, TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice,
                      JDate, RName, Memo, FundedRec, ChargeRec, ComRec, PDebit, Debit, Credit,
                      Account, PmtType, Paid, CHBatch)
VALUES (4, 1, 'demo@tavrolan.test', 1, 'TBRA', 3, 1,
        CURRENT_DATE - 34, 'Dana Demo', 'ACH Payment', 0, 0, 0, 60.0000, 61.5000, 0,
        'CPayments', 'CH', TRUE, 0);
INSERT INTO wChecks (JOURNALREC, INVOICE, CUSTID, CDate, RName2, Memo2, Amount,
                     Bank_Name, Bank_Route, Account_Name, Account_Number, Savings)
VALUES (4, 1, 1, CURRENT_DATE - 34, 'Dana Demo', 'Winter Barrel Finals', 61.5000,
        'Demo Savings Bank', '000000000', 'Dana Demo', '0000123456', FALSE);

/* Invoice 2: the pay-to-watch pass of the Heartland Dressage Open (75 % producer share): its
   charge and its payment, so that the invoice adds up. */
INSERT INTO wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, CUSTNAME, PAYWATCH, TERMS,
                       ADDRESS, CSZ, INHOUSE, IMEMO, CHARGES, PAYMENT, BALANCE, PMTTYPE, PAID, IDATE)
VALUES (2, 3, 'HDS', 1, 1, 'Dana Demo', TRUE, 'Cash',
        '100 Main Street', 'Amarillo, TX 79101', FALSE, 'Heartland Dressage Open',
        9.9900, 9.9900, 0, 'CH', FALSE, CURRENT_DATE - 2);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, isProduct, Invoice,
                      JDate, RName, Memo, PayAll, Qty, Price, PmtType, PDebit, Debit, Account, Paid)
VALUES (5, 1, 'demo@tavrolan.test', 3, 'HDS', 1, FALSE, 2,
        CURRENT_DATE - 2, 'Dana Demo', 'Heartland Dressage Open', TRUE, 1, 9.9900, 'CH', 7.4925, 9.9900,
        'CPayments', TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, isProduct, Invoice,
                      JDate, RName, Memo, Qty, Price, Credit, Account, Fixed, Paid)
VALUES (11, 1, 'demo@tavrolan.test', 3, 'HDS', 1, FALSE, 2,
        CURRENT_DATE - 2, 'Dana Demo', 'Heartland Dressage Open', 1, 9.9900, 9.9900, 'PWSales', TRUE,
        TRUE);

/* Both invoices add up: paid. */
EXECUTE PROCEDURE MARK_INVOICE_PAID(1, 1, 'CH');
EXECUTE PROCEDURE MARK_INVOICE_PAID(1, 2, 'CH');

/* Open lines (Invoice -1) of the running Spring Barrel Classic: two race entries, their stalls,
   the bank processing fee, and a registration comment. */
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder, EClass,
                      JDate, RName, Horse, Race, Memo, FundedRec, ChargeRec, ComRec, Qty, Price, Credit,
                      Account, ShowDelBtn, Child)
VALUES (6, 1, 'demo@tavrolan.test', 1, 'TBRA', 1, -1, 1, 'Open 4D',
        CURRENT_DATE - 2, 'Dana Demo', 'Blaze', TRUE, 'Open 4D', 0, 0, 0, 1, 35.0000, 35.0000,
        'Sales', TRUE, FALSE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder, EClass,
                      JDate, RName, Horse, Race, Memo, FundedRec, ChargeRec, ComRec, Qty, Price, Credit,
                      Account, ShowDelBtn, Child)
VALUES (7, 1, 'demo@tavrolan.test', 1, 'TBRA', 1, -1, 2, 'Youth',
        CURRENT_DATE - 2, 'Casey Demo', 'Dusty', TRUE, 'Youth', 0, 0, 0, 1, 25.0000, 25.0000,
        'Sales', TRUE, TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder,
                      JDate, Memo, FundedRec, ChargeRec, ComRec, Credit, Account, Fixed, Child)
VALUES (8, 1, 'demo@tavrolan.test', 1, 'TBRA', 1, -1, 200,
        CURRENT_DATE - 2, 'Stall (per entry)', 0, 0, 0, 20.0000, 'FSales', TRUE, FALSE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder,
                      JDate, Memo, FundedRec, ChargeRec, ComRec, Credit, Account, Fixed, Child)
VALUES (9, 1, 'demo@tavrolan.test', 1, 'TBRA', 1, -1, 201,
        CURRENT_DATE - 2, 'Stall (per entry)', 0, 0, 0, 20.0000, 'FSales', TRUE, TRUE);
INSERT INTO wJournal (Rec, CustID, UserName, ProducerID, Association, Event, Invoice, EOrder,
                      JDate, Memo, FundedRec, DCFee, ChargeRec, ComRec, Credit, Account, Fixed)
VALUES (10, 1, 'demo@tavrolan.test', 1, 'TBRA', 1, -1, 100,
        CURRENT_DATE - 2, 'Bank Processing Fee', 0, TRUE, 0, 0, 1.5000, 'BankFees', TRUE);
INSERT INTO WCOMMENTS (PRODUCERID, ASSOCIATION, EVENT, CUSTID, RNAME, HORSE, INVOICE, DESCRIPTION)
VALUES (1, 'TBRA', 1, 1, 'Dana Demo', 'Blaze', -1, 'Please stall Blaze next to Dusty.');

COMMIT;

/* ---- New rows continue above the demo keys ------------------------------------------------ */
/* (An identity restarted WITH n hands out n + 1 on Firebird 3 and n on later versions: past the
   demo rows either way.) */
ALTER TABLE wNames     ALTER COLUMN CustID     RESTART WITH 100;
ALTER TABLE wProducers ALTER COLUMN ProducerID RESTART WITH 100;
ALTER TABLE wInvoices  ALTER COLUMN INVOICE    RESTART WITH 100;
ALTER TABLE wJournal   ALTER COLUMN Rec        RESTART WITH 100;
ALTER TABLE wTeams     ALTER COLUMN TEAMID     RESTART WITH 100;

/* The Spring Barrel Classic's banner picture (a 120 x 40 PNG), shown by the banner screen. */
UPDATE wEvents SET BANNER = x'89504E470D0A1A0A0000000D4948445200000078000000280802000000BA88A9720000005B4944415478DAEDD0410D00300804305C6081F77CCCF764CDC53D48932A68F5B9049402D1A2112D5AB405D1A2112D5AB405D1A2112D5A34A245235AB468448B46B468D1885E13FD6608102D5A34A2458B56205A34A2458BB610F101E490D884241D66160000000049454E44AE426082'
WHERE ProducerID = 1 AND Association = 'TBRA' AND Event = 1;

COMMIT;
