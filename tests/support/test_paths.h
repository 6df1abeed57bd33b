#pragma once

#include <QString>

// The folders the tests and benchmarks read from and write to. They live in one small
// generated library, so that no test source holds a path of this checkout and a clone in
// another folder takes every test compile from the build cache.
namespace kv::test {

QString peerDir();   // the development server (tests/peer)
QString binaryDir(); // the build folder

} // namespace kv::test
