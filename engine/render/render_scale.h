#pragma once
// How large the 3D scene is drawn against the window. On a software rasteriser or a weak GPU almost all of a
// frame is shading pixels, so drawing the world at a fraction of the window's size and scaling it up (the
// interface stays full size) buys a smooth picture at the price of a softer one.
//
// RenderScaleController picks the fraction from measured frame times: it lowers the scale at once when the
// frames run over the budget, by as much as the pixel count suggests, and raises it one step at a time when
// the next step up is predicted to fit with room to spare. A rise that overshoots is undone and the next
// rise waits twice as long, so a frame time near the edge settles instead of pumping.
namespace engine {

struct RenderScaleSettings {
  bool automatic = false;
  float fixed = 1.0f;  // [fraction of the window per side] when not automatic, 0.25..1
  // Automatic mode: the frame time to hold [s], the smallest scale it may choose, and its step (scales are
  // whole multiples of it, so the off-screen target keeps a few sizes only).
  double budget = 1.0 / 60.0;
  float floor = 0.5f;
  float step = 0.05f;
};

class RenderScaleController {
 public:
  static constexpr float kMinScale = 0.25f;
  // A frame this long is a stall (a load, a window drag), not what drawing costs: it is left out.
  static constexpr double kStall = 0.25;
  // Frame times are judged over windows of at least this long and this many frames.
  static constexpr double kWindowSeconds = 0.25;
  static constexpr int kWindowFrames = 5;

  explicit RenderScaleController(const RenderScaleSettings& settings = {});
  void set_settings(const RenderScaleSettings& settings);
  const RenderScaleSettings& settings() const { return settings_; }

  // The scale the next frame is drawn at.
  float scale() const { return scale_; }
  // Reports how long the last frame took [s] at the current scale.
  void add_frame(double seconds);
  // Times the scale changed, for the benchmark's report.
  int changes() const { return changes_; }

 private:
  float quantise_down(float scale) const;
  void change_to(float scale);

  RenderScaleSettings settings_;
  float scale_ = 1.0f;
  double samples_[64] = {};
  int count_ = 0;
  double sum_ = 0.0;
  bool last_was_rise_ = false;
  int rise_wait_ = 1;   // windows to wait at a scale before rising again
  int windows_at_ = 0;  // windows judged since the last change
  int changes_ = 0;
};

}  // namespace engine
