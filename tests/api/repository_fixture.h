#pragma once

// What the repository tests share: the development server, the client pointed at it with a
// session, a fresh local database for each test function, and the road of the next call (work
// mode, connection, sync state).

#include "../support/peer_server.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"
#include "core/texts.h"
#include "localdb/local_database.h"
#include "models/connection_state.h"

#include <QTemporaryDir>
#include <memory>

namespace kv::test {

class RepositoryFixture
{
public:
    PeerServer peer;

    // Starts the server and points the client at it; Persian texts.
    bool start()
    {
        if (!peer.start())
            return false;
        apiEnvironment().serverAddress = [this] { return peer.address(); };
        apiEnvironment().workMode = [this] { return m_mode; };
        sessionToken().setAccessToken(PeerServer::token());
        buildGraphQLClient();
        setCurrentTexts(AppLocalizations(AppLocalizations::Kind::Fa));
        return true;
    }

    // An empty local database, Both mode, connected and ONLINE, counters at zero.
    void freshDatabase()
    {
        closeLocalDatabase();
        m_dir = std::make_unique<QTemporaryDir>();
        openDatabaseInstance(m_dir->path(), localCollectionSchemas());
        setRoad(WorkMode::Both, true);
        peer.reset();
    }

    void setRoad(WorkMode mode, bool reachable, SyncState sync = SyncState::ONLINE)
    {
        m_mode = mode;
        connectionState().serverReachable.setValue(reachable);
        connectionState().currentSyncState = sync;
    }

    static QString refusalFa() { return QStringLiteral("ارتباط اینترنت را چک کنید!"); }

private:
    WorkMode m_mode = WorkMode::Both;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace kv::test
