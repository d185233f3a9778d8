#!/usr/bin/env bash
# Creates a demo database with many more events, for trying the main screen on a busy service.
# Usage: db/busy-demo.sh <database> [count] [pictures-url]
#   e.g. db/busy-demo.sh 127.0.0.1/3060:/path/busy.fdb 10000 http://127.0.0.1:8080/pictures
# The login comes from ISC_USER / ISC_PASSWORD, as for db/create.sh. The extra events are found by
# every demo account's search (scheduled, free to watch), spread over the coming years, each with
# one of the demo pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=$1
count=${2:-10000}
pictures=${3:-http://127.0.0.1:8080/pictures}
[[ $count =~ ^[0-9]+$ ]] || { echo "count must be a number: $count" >&2; exit 2; }
[[ $pictures =~ ^https?://[A-Za-z0-9.:/_-]+$ ]] || { echo "not a plain picture address: $pictures" >&2; exit 2; }
"$here/create.sh" "$target" >/dev/null
isql-fb -q -bail "$target" -i "$here/demo.sql"
isql-fb -q -bail "$target" <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
BEGIN
  WHILE (i < $count) DO
  BEGIN
    INSERT INTO wEvents (ProducerID, Association, Event, EName, EType, ECategory, Address, City,
                         State, BDate, BTIME, EDate, ETIME, BANNER_URL, Schedule)
    VALUES (1, 'BUSY', :i + 1,
            'Busy Event ' || LPAD(:i + 1, 5, '0'),
            'Barrel Racing', 'Equine',
            'Arena ' || MOD(:i, 40) || ', ' || (100 + MOD(:i * 7, 900)) || ' Main Street',
            DECODE(MOD(:i, 5), 0, 'Amarillo', 1, 'Topeka', 2, 'Wichita', 3, 'Tulsa', 'Abilene'),
            DECODE(MOD(:i, 5), 0, 'TX', 1, 'KS', 2, 'KS', 3, 'OK', 'TX'),
            CURRENT_DATE + 2 + :i / 8, DATEADD(MOD(:i, 24) HOUR TO TIME '00:30:00'),
            CURRENT_DATE + 2 + :i / 8, TIME '22:00:00',
            '$pictures/' || DECODE(MOD(:i, 12), 0, '1.png', 1, '2.png', 2, '3.jpg', 3, '4.png',
                                   4, '5.png', 5, '6.jpg', 6, '7.png', 7, '8.png', 8, '9.jpg',
                                   9, '10.png', 10, '11.png', '12.jpg'),
            TRUE);
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
echo "$target"
