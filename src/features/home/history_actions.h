#pragma once

// The actions on a journal line, whatever document it belongs to: removing that document and
// telling the lists which asked, by their tag, how it went.

#include "features/shared_providers.h"
#include "models/account_doc.h"
#include "models/api_result.h"

#include <QCoroTask>
#include <QObject>

namespace kv {

// The process-wide outcome of the last action on a journal line (open, delete, refresh);
// every journal-line page listens and reacts to those tagged for it.
class TransActionResults : public QObject
{
    Q_OBJECT

public:
    static TransActionResults &instance();
    void publish(const ApiResult<Trans> &result) { Q_EMIT published(result); }

Q_SIGNALS:
    void published(const kv::ApiResult<kv::Trans> &result);
};

// Removes the document behind the line (removeLineDocument) and publishes the outcome with
// DEL and the tag: the line on success, the server's message or " not impelement " otherwise.
// Answers what it published.
QCoro::Task<ApiResult<Trans>> deleteTransDocument(ProviderContainer &scope, Trans line,
                                                  SourceType tag);

} // namespace kv
