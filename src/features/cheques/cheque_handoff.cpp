/*
 * Defines the one provider through which handed cheques are reached.
 */
#include "features/cheques/cheque_handoff.h"

using namespace Qt::StringLiterals;

namespace kv {

const NotifierProvider<ChequeHandoffNotifier> chequeHandoffProvider(u"chequeHandoffProvider"_s);

} // namespace kv
