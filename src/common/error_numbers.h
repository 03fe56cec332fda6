#pragma once
// The product's error numbers: the classic run-time error table, plus the small
// negative results by which an operation refuses a request.
#include <cstdint>
#include <string>

namespace vlm::err {

inline constexpr int32_t Ok = 0;
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t BadFileName = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t FileAlreadyOpen = 55;
inline constexpr int32_t DeviceIoError = 57;
inline constexpr int32_t FileAlreadyExists = 58;
inline constexpr int32_t DiskFull = 61;
inline constexpr int32_t InputPastEnd = 62;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t PathNotFound = 76;

// Refusals reported as results, never as exceptions.
inline constexpr int32_t RequestRefused = -2;
inline constexpr int32_t MappingFailed = -3;

// The Italian description of a run-time error number; "Errore definito dall'applicazione
// o dall'oggetto" for numbers outside the table.
[[nodiscard]] std::string Description(int32_t number);

}  // namespace vlm::err
