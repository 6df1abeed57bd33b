// Anchors the kv_widgets library until its own sources land.
namespace kv { void widgetsModuleAnchor() { } }
