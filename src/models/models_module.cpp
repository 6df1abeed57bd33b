// Anchors the kv_models library until its own sources land.
namespace kv { void modelsModuleAnchor() { } }
