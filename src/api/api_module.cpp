// Anchors the kv_api library until its own sources land.
namespace kv { void apiModuleAnchor() { } }
