// Anchors the kv_platform library until its own sources land.
namespace kv { void platformModuleAnchor() { } }
