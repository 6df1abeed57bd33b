// The credential store over QtKeychain, built as a module the application loads with its first
// request for a secret.
#include "platform/keyring.h"

#include <qt6keychain/keychain.h>

namespace {

kv::KeyringOutcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return kv::KeyringOutcome::Done;
    case QKeychain::EntryNotFound:
        return kv::KeyringOutcome::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return kv::KeyringOutcome::Unreachable;
    // Other errors, such as an entry that could not be deleted, concern this request and not the
    // store as a whole.
    default:
        return kv::KeyringOutcome::Failed;
    }
}

// Builds the job without starting it, so the caller can connect to its finished signal first. The
// job then deletes itself after it has finished.
QKeychain::Job *jobFor(const kv::KeyringRequest &request)
{
    QKeychain::Job *job = nullptr;
    switch (request.action) {
    case kv::KeyringAction::Read:
        job = new QKeychain::ReadPasswordJob(request.service);
        break;
    case kv::KeyringAction::Write: {
        auto *write = new QKeychain::WritePasswordJob(request.service);
        write->setTextData(request.value);
        job = write;
        break;
    }
    case kv::KeyringAction::Remove:
        job = new QKeychain::DeletePasswordJob(request.service);
        break;
    }
    // Deleted once control is back in the event loop.
    job->setAutoDelete(true);
    // Without a usable store the job must fail rather than keep the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(request.key);
    return job;
}

} // namespace

extern "C" Q_DECL_EXPORT void kvStartKeyringRequest(const kv::KeyringRequest *request)
{
    QKeychain::Job *job = jobFor(*request);
    // Noted now, as the handler must not touch `request`: it may be gone when the store answers.
    // `done` is copied into the handler for the same reason.
    const bool read = request->action == kv::KeyringAction::Read;
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [done = request->done, read](QKeychain::Job *finished) {
                         kv::KeyringReply reply;
                         reply.outcome = outcomeOf(finished->error());
                         // The cast below holds because `read` is true just when jobFor() made a
                         // ReadPasswordJob. A write or removal that succeeds leaves the text
                         // empty.
                         if (reply.outcome != kv::KeyringOutcome::Done)
                             reply.errorString = finished->errorString();
                         else if (read)
                             reply.text
                                 = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
                         done(reply);
                     });
    // Started last, so that finished cannot be emitted before the handler is connected.
    job->start();
}
