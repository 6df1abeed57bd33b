// Writes 10 000-row transactions into a database folder until it is killed.
//   localdb_writer_child <folder> hold   one transaction, "half" after 5 000 rows, then waits
//   localdb_writer_child <folder> loop   transactions one after another, "committed N" after each

#include "localdb/collection.h"
#include "test_rows.h"

#include <QThread>
#include <cstdio>

using namespace kv;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool hold = qstrcmp(argv[2], "hold") == 0;
    LocalDatabase db(folder, {describe(test::rowSchema())});
    Collection<test::Row> rows(db, u"TestRows");
    const QString padding(300, u'x');
    qint64 next = 1;
    for (int round = 1;; ++round) {
        db.write([&] {
            for (int i = 0; i < 10'000; ++i) {
                test::Row r;
                r.id = next++;
                r.name = padding + QString::number(r.id);
                r.tags = {u"a"_s, u"b"_s};
                rows.put(r);
                if (hold && i == 4'999) {
                    std::printf("half\n");
                    std::fflush(stdout);
                    QThread::sleep(60);
                }
            }
        });
        std::printf("committed %d\n", round);
        std::fflush(stdout);
    }
}
