#pragma once

// HRESULT values the program and the substitutes raise or test for. Named with a kHr prefix
// because the Windows headers define the original names as macros.

#include <cstdint>

namespace lumar::platform {

constexpr std::int32_t kHrOk = 0;
constexpr std::int32_t kHrFalse = 1;  // S_FALSE: the apartment was already initialised
constexpr std::int32_t kHrFail = static_cast<std::int32_t>(0x80004005u);                // E_FAIL
constexpr std::int32_t kHrOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);         // E_OUTOFMEMORY
constexpr std::int32_t kHrFileNotFound = static_cast<std::int32_t>(0x80070002u);        // ERROR_FILE_NOT_FOUND
constexpr std::int32_t kHrResourceNotFound = static_cast<std::int32_t>(0x80070716u);    // ERROR_RESOURCE_NAME_NOT_FOUND
constexpr std::int32_t kHrClassNotRegistered = static_cast<std::int32_t>(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr std::int32_t kHrUnavailable = static_cast<std::int32_t>(0x800401E3u);         // MK_E_UNAVAILABLE
constexpr std::int32_t kHrNotInitialized = static_cast<std::int32_t>(0x800401F0u);      // CO_E_NOTINITIALIZED
constexpr std::int32_t kHrInvalidClassString = static_cast<std::int32_t>(0x800401F3u);  // CO_E_CLASSSTRING
constexpr std::int32_t kHrServerExecFailure = static_cast<std::int32_t>(0x80080005u);   // CO_E_SERVER_EXEC_FAILURE
constexpr std::int32_t kHrUnknownName = static_cast<std::int32_t>(0x80020006u);         // DISP_E_UNKNOWNNAME
constexpr std::int32_t kHrDispException = static_cast<std::int32_t>(0x80020009u);       // DISP_E_EXCEPTION
constexpr std::int32_t kHrChangedMode = static_cast<std::int32_t>(0x80010106u);         // RPC_E_CHANGED_MODE
constexpr std::int32_t kHrDisconnected = static_cast<std::int32_t>(0x80010108u);        // RPC_E_DISCONNECTED
constexpr std::int32_t kHrServerUnavailable = static_cast<std::int32_t>(0x800706BAu);   // RPC_S_SERVER_UNAVAILABLE

}  // namespace lumar::platform
