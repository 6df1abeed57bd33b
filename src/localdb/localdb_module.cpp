// Anchors the kv_localdb library until its own sources land.
namespace kv { void localdbModuleAnchor() { } }
