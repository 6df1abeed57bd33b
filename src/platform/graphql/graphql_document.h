#pragma once

#include <QString>
#include <stdexcept>

namespace kv {

enum class OperationKind { Query, Mutation, Subscription };

// Raised for an operation text that holds no operation; the runners turn it into a failure.
class GraphQLDocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The kind of the first operation of a document. Reads only as far as the operation keyword:
// the server parses and validates the whole text.
OperationKind operationKind(const QString &document);

} // namespace kv
