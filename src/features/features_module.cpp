// Anchors the kv_features library until its own sources land.
namespace kv {
void featuresModuleAnchor() { }
} // namespace kv
