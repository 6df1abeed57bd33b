#pragma once

// The operating system's credential store (QtKeychain over the secret service), in a module
// of its own loaded with the first request: every start would otherwise load QtKeychain, and
// the first frame has no secret to show.

#include <QCoroTask>
#include <QString>
#include <functional>

namespace kv {

enum class KeyringAction { Read, Write, Remove };

enum class KeyringOutcome {
    Done,
    NotFound, // no entry under the key
    Unreachable, // no store, or the store refused: nothing can be kept there
    Failed, // the store is there but the request failed
};

struct KeyringReply
{
    KeyringOutcome outcome = KeyringOutcome::Unreachable;
    QString errorString; // from the store; carries no secret
    QString text; // what a read found
};

struct KeyringRequest
{
    KeyringAction action = KeyringAction::Read;
    QString service;
    QString key;
    QString value; // what a write stores
    // Called once, on the thread that made the request, when the store has answered.
    std::function<void(const KeyringReply &)> done;
};

// Runs one request against the store; a store whose module cannot be loaded answers
// Unreachable.
QCoro::Task<KeyringReply> keyringRequest(KeyringAction action, QString service, QString key,
                                         QString value = {});

} // namespace kv

// What the module exports: starts the request, which answers through its `done`.
using KvStartKeyringRequest = void (*)(const kv::KeyringRequest *request);
