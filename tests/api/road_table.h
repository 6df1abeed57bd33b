#pragma once

// The work-mode table that every repository on the repository rule answers, and one pass of
// a repository's calls through it: which road each call takes, what it stores, what it
// mirrors.

#include "repository_fixture.h"

#include "api/repository_rule.h"

#include <QCoroTask>
#include <QtTest>

Q_DECLARE_METATYPE(kv::WorkMode)
Q_DECLARE_METATYPE(kv::SyncState)

namespace kv::test {

// Columns: mode, reachable, sync, reads ("local"/"server"), writes of a kind whose offline
// changes are refused, writes of a kind whose offline changes are pushed, whether a kind that
// mirrors writes the server's answers to its local store.
inline void roadTable()
{
    QTest::addColumn<WorkMode>("mode");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<SyncState>("sync");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("refusedKind");
    QTest::addColumn<QString>("pushedKind");
    QTest::addColumn<bool>("mirrored");
    auto row = [](WorkMode mode, bool reachable, SyncState sync, const char *reads,
                  const char *refused, const char *pushed, bool mirrored) {
        QTest::addRow("%s, %s, %s", qPrintable(enumName(mode)),
                      reachable ? "reachable" : "unreachable", qPrintable(enumName(sync)))
            << mode << reachable << sync << QString::fromLatin1(reads)
            << QString::fromLatin1(refused) << QString::fromLatin1(pushed) << mirrored;
    };
    row(WorkMode::Offline, true, SyncState::ONLINE, "local", "refused", "local", false);
    row(WorkMode::Offline, false, SyncState::OFFLINE, "local", "refused", "local", false);
    row(WorkMode::Both, false, SyncState::OFFLINE, "local", "refused", "local", false);
    row(WorkMode::Online, false, SyncState::OFFLINE, "local", "refused", "local", false);
    row(WorkMode::Online, true, SyncState::ONLINE, "server", "server", "server", false);
    row(WorkMode::Both, true, SyncState::ONLINE, "server", "server", "server", true);
    row(WorkMode::Both, true, SyncState::SYNCING, "server", "server", "server", false);
}

// The root fields of one record kind.
struct RoadNames
{
    QString get, list, create, update, remove; // update and remove empty: the kind has none
};

// Runs get, list, create, update and remove of `repo` on the road of the current table row.
// `sample` is a record the server accepts; `edit` changes it visibly; `described` reads the
// changed field back; `kindMirrors`: whether the kind writes server answers locally at all.
// The server and the local store both hold the record first.
template<typename Repo, typename R, typename Filter>
void checkRoads(RepositoryFixture &fixture, const Repo &repo, const RoadNames &names,
                bool kindMirrors, R sample, Filter filter, std::function<void(R &)> edit,
                std::function<QString(const R &)> described)
{
    QFETCH(WorkMode, mode);
    QFETCH(bool, reachable);
    QFETCH(SyncState, sync);
    QFETCH(QString, reads);
    QFETCH(bool, mirrored);
    mirrored = mirrored && kindMirrors;
    QFETCH(QString, refusedKind);
    QFETCH(QString, pushedKind);
    const QString writes
        = repo.rule().offline == OfflineChanges::Pushed ? pushedKind : refusedKind;
    const auto &local = repo.local();
    PeerServer &peer = fixture.peer;

    const auto made = QCoro::waitFor(repo.remote().create(sample));
    QVERIFY2(made.data(), qPrintable(made.errorText().value_or(QString())));
    R shared = *made.data();
    shared.syncFlag = SyncFlag::NON;
    QVERIFY(apiResultHasNoError(local.add(shared)));
    peer.reset();
    fixture.setRoad(mode, reachable, sync);
    const bool server = reads == u"server";

    // get
    const auto got = QCoro::waitFor(repo.get(shared.id));
    QCOMPARE(peer.requestCount(names.get), server ? 1 : 0);
    QVERIFY(apiResultHasNoError(got));
    QCOMPARE(got.data()->id, shared.id);

    // list: the local page holds the stored record; a server page is kept only by a kind that
    // mirrors
    const qint64 held = local.count();
    const auto listed = QCoro::waitFor(repo.list(filter));
    QCOMPARE(peer.requestCount(names.list), server ? 1 : 0);
    QVERIFY2(apiResultHasNoError(listed), qPrintable(listed.errorText().value_or(QString())));
    if (!server)
        QCOMPARE(listed.data()->size(), 1);
    if (!mirrored)
        QCOMPARE(local.count(), held);

    // create
    const qint64 before = local.count();
    R fresh = sample;
    fresh.id = 0;
    const auto created = QCoro::waitFor(repo.create(fresh));
    QCOMPARE(peer.requestCount(names.create), writes == u"server" ? 1 : 0);
    if (writes == u"refused") {
        QCOMPARE(created.errorText(), RepositoryFixture::refusalFa());
        QCOMPARE(local.count(), before);
    } else if (writes == u"local") {
        QVERIFY(isLocalId(created.data()->id));
        QCOMPARE(local.get(created.data()->id).data()->syncFlag, SyncFlag::Added);
    } else {
        QVERIFY2(apiResultHasNoError(created), qPrintable(created.errorText().value_or(QString())));
        QVERIFY(!isLocalId(created.data()->id));
        QCOMPARE(local.get(created.data()->id).data().has_value(), mirrored);
    }
    if (names.update.isEmpty())
        return;

    // update
    R edited = shared;
    edit(edited);
    const auto updated = QCoro::waitFor(repo.update(edited));
    QCOMPARE(peer.requestCount(names.update), writes == u"server" ? 1 : 0);
    const R stored = *local.get(shared.id).data();
    if (writes == u"refused") {
        QCOMPARE(updated.errorText(), RepositoryFixture::refusalFa());
        QCOMPARE(described(stored), described(shared));
    } else if (writes == u"local") {
        QCOMPARE(described(stored), described(edited));
        QCOMPARE(stored.syncFlag, SyncFlag::Updated);
    } else {
        QVERIFY2(apiResultHasNoError(updated), qPrintable(updated.errorText().value_or(QString())));
        QCOMPARE(described(*updated.data()), described(edited));
        QCOMPARE(described(stored), mirrored ? described(edited) : described(shared));
    }

    // remove: without the server the record is kept, Deleted, and no longer listed
    const auto removed = QCoro::waitFor(repo.remove(stored));
    QCOMPARE(peer.requestCount(names.remove), writes == u"server" ? 1 : 0);
    const auto kept = local.get(shared.id).data();
    if (writes == u"refused") {
        QCOMPARE(removed.errorText(), RepositoryFixture::refusalFa());
        QCOMPARE(kept->syncFlag, SyncFlag::NON);
    } else if (writes == u"local") {
        QCOMPARE(kept->syncFlag, SyncFlag::Deleted);
        const auto page = local.gets(filter);
        for (const R &r : *page.data())
            QVERIFY(r.id != shared.id);
    } else {
        QVERIFY(apiResultHasNoError(removed));
        QCOMPARE(kept.has_value(), !mirrored);
    }
}

} // namespace kv::test
