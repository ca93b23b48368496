// The archive client library's functions as typed pointers, and the one loader that finds them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "archive/VornFunctions.h"

// The maker's library uses the stdcall convention; it only matters on 32-bit x86 Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define VORN_CALL __stdcall
#else
#define VORN_CALL
#endif

namespace vorn {

inline constexpr std::int32_t kReplyLength = 20000;
inline constexpr const char* kLibraryFileName = "vorndmsclntlib.dll";

// Everything about each function comes from its entry in the list. The parameter list in
// parentheses is spliced in whole, so it must not gain another pair.
// NOLINTBEGIN(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)

// Pfn<name>: each library function as a typed pointer.
#define VORN_PFN(name, result, parameters) using Pfn##name = result(VORN_CALL*) parameters;
VORN_FUNCTIONS(VORN_PFN)
#undef VORN_PFN

// Index into the function table, in the order of the library's declarations.
enum class VornFn : std::size_t {
#define VORN_ENUMERATOR(name, result, parameters) name,
    VORN_FUNCTIONS(VORN_ENUMERATOR) Count
#undef VORN_ENUMERATOR
};

// The exported names, by index.
inline constexpr std::array<const char*, static_cast<std::size_t>(VornFn::Count)> kVornFnNames = {
#define VORN_NAME(name, result, parameters) VORN_EXPORT_TEXT(name),
    VORN_FUNCTIONS(VORN_NAME)
#undef VORN_NAME
};

template <VornFn F>
struct VornFnType;
#define VORN_FN_TYPE(name, result, parameters) \
    template <>                                \
    struct VornFnType<VornFn::name> {          \
        using type = Pfn##name;                \
    };
VORN_FUNCTIONS(VORN_FN_TYPE)
#undef VORN_FN_TYPE

// For the DLLs that define the exports: each has exactly the type the loader casts it to.
#define VORN_CHECK_EXPORT_TYPE(name, result, parameters) \
    static_assert(std::is_same_v<decltype(&VORN_EXPORT(name)), vorn::Pfn##name>);

// NOLINTEND(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)

// A generic function pointer: casting to it and back is well defined.
using VornAnyFn = void (*)();

// Why the library did not load: the system's error code and its own description, which may
// hold the insert %1 unfilled (where Windows' text names the file).
struct VornLoadFailure {
    std::uint32_t code = 0;
    std::string text;
};

// The system's codes for a library built for another processor (ERROR_BAD_EXE_FORMAT,
// ERROR_EXE_MACHINE_TYPE_MISMATCH): a 64-bit library beside a 32-bit program, or the reverse.
inline constexpr std::uint32_t kErrorBadExeFormat = 193;
inline constexpr std::uint32_t kErrorExeMachineTypeMismatch = 216;

// What the platform supplies: how to load the library, find an export, and convert texts
// between UTF-8 and the system's ANSI code page.
class VornModule {
public:
    VornModule() = default;
    VornModule(const VornModule&) = delete;
    VornModule& operator=(const VornModule&) = delete;
    VornModule(VornModule&&) = delete;
    VornModule& operator=(VornModule&&) = delete;
    virtual ~VornModule() = default;

    // Loads the library if not loaded yet. On failure returns false and leaves the reason.
    virtual bool Load(VornLoadFailure& why) = 0;
    // The export by its exact name, or nullptr. Only called after a successful Load.
    virtual VornAnyFn Find(const char* sName) = 0;
    [[nodiscard]] virtual std::string ToAnsi(std::string_view sUtf8) const = 0;
    [[nodiscard]] virtual std::string FromAnsi(std::string_view sAnsi) const = 0;
};

// The process's one lazy loader: loads at the first call, looks each function up at its first
// call and keeps it, and tries again next time when a lookup failed. It also keeps the text of
// the last local failure (library or export missing, bad port, no memory) so that
// clsVornArchive, which keeps nothing, can report it through GetLastErrorMessage.
class VornLibraryLoader {
public:
    static VornLibraryLoader& Instance();

    // Replaces the module source and forgets every pointer found through the old one.
    void Install(std::unique_ptr<VornModule> module);

    // The typed function, or nullptr after recording a local failure naming it.
    template <VornFn F>
    typename VornFnType<F>::type Get() {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): typed table of exports
        return reinterpret_cast<typename VornFnType<F>::type>(Resolve(F));
    }

    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const;
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const;

    void SetLocalFailure(std::string sDescription) { localFailure_ = std::move(sDescription); }
    void ClearLocalFailure() { localFailure_.reset(); }
    [[nodiscard]] const std::optional<std::string>& LocalFailure() const { return localFailure_; }

    // The export being run right now, or nullptr: what a crash inside the library names.
    [[nodiscard]] const char* CallInProgress() const noexcept { return callInProgress_.load(); }

    // Marks one library call as in progress for its lifetime; it should cover the call alone,
    // so that a fault in our own code around it is never blamed on the library.
    class CallScope {
    public:
        explicit CallScope(VornFn fn);
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
        CallScope(CallScope&&) = delete;
        CallScope& operator=(CallScope&&) = delete;
        ~CallScope();
    };

private:
    VornLibraryLoader() = default;
    VornAnyFn Resolve(VornFn fn);

    std::unique_ptr<VornModule> module_;
    std::array<VornAnyFn, static_cast<std::size_t>(VornFn::Count)> table_{};
    std::optional<std::string> localFailure_;
    // Atomic so that a handler reading it mid-call sees either no call or a whole name.
    std::atomic<const char*> callInProgress_{nullptr};
};

// The description of a library that did not load: the system's text with the library's file
// name for %1, and for a library of the other architecture what it must be instead.
std::string LibraryNotLoadedText(const VornLoadFailure& why);

}  // namespace vorn
