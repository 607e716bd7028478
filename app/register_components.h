#pragma once
namespace app {
// Registers every component class of the engine, the packages and the game, once per process.
void register_all_components();
}  // namespace app
