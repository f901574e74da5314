#pragma once

// Every key the game keeps in the progress store. Each is absent on a fresh install and reads 0.
// The bus ownership keys are not here: their names are scene data of the bus selection screen.
namespace game::keys {

inline constexpr const char* UserMoney = "UserMoney";
inline constexpr const char* UnlockOffRoadMode = "UnlockOffRoadMode";
inline constexpr const char* UnlockSnowMode = "UnlockSnowMode";
inline constexpr const char* OffRoadMode = "OffRoadMode";
inline constexpr const char* SnowMode = "SnowMode";
inline constexpr const char* CurrentPlayer = "CurrentPlayer";
inline constexpr const char* Roof = "Roof";
inline constexpr const char* FrontBumper = "FrontBumper";
inline constexpr const char* BackBumper = "BackBumper";
inline constexpr const char* FlagTR = "FlagTR";
inline constexpr const char* avatar = "avatar";
inline constexpr const char* GamePlayFirstTime = "GamePlayFirstTime";
inline constexpr const char* checkp = "checkp";

}  // namespace game::keys
