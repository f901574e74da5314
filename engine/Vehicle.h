#pragma once

namespace engine {

// The vehicle package's car controller on a bus: what the game sets and reads of it. The physics
// back end drives the bus from it and plays its engine sound up to the ceiling.
struct VehicleController {
  int cameraViews = 4;  // the follow camera's views, gone through in turn
  int cameraView = 0;
  float maxEngineSoundVolume = 1.0f;  // 0 keeps the engine silent

  void changeCamera() { cameraView = cameraViews > 0 ? (cameraView + 1) % cameraViews : 0; }
};

}  // namespace engine
