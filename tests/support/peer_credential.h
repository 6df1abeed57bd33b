#pragma once

// A sign-in to the development server with one of its sample accounts.
#include "models/user.h"
#include "peer_server.h"

namespace kv::test {

inline Credential peerCredential(const PeerServer &peer, const QString &user,
                                 const QString &password)
{
    Credential c;
    c.username = user;
    c.password = password;
    c.server = peer.address();
    c.dns = peer.address();
    return c;
}

} // namespace kv::test
