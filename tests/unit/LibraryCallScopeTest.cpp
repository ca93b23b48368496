// The call in progress as the loader records it, and what an interrupted reply call reports.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/VornLibrary.h"
#include "archive/clsVornArchive.h"
#include "tests/support/Texts.h"

namespace vorn {
namespace {

// Puts a fake library module into the process-wide loader, drives clsVornArchive through it, and
// checks which library call the loader names at each moment. The probe exports and the two text
// conversions append to one shared list, so its order is the order in which control passed through
// them. Use() has to run before the archive is used: it installs the module and empties the list,
// because loader and list both outlive a single test. A second test makes the conversion of a
// reply throw, and checks the error text and that no call stays recorded.
VornLibraryLoader& Loader() { return VornLibraryLoader::Instance(); }

// What the probe saw: the call in progress inside each export and each conversion, in order.
std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}

void Note(const char* sWhere) {
    // Null means no call is in progress; a std::string cannot be built from null, so it is noted
    // as "none". Inside vorndmsStart an export gives "export:vorndmsStart".
    const char* call = Loader().CallInProgress();
    Seen().push_back(std::string(sWhere) + ":" + (call != nullptr ? call : "none"));
}

std::int32_t VORN_CALL ProbeConnectInfo(char* /*sHost*/, std::int32_t /*lPort*/) {
    Note("export");
    return 0;
}
std::int32_t VORN_CALL ProbeStart() {
    Note("export");
    return 0;
}
std::int32_t VORN_CALL ProbeOpenDoc(std::int32_t /*lArchive*/, char* /*sDocumentId*/,
                                    std::int32_t /*lFlags*/, char* pReply,
                                    std::int32_t /*lReplyLength*/) {
    Note("export");
    pReply[0] = '\0';
    // OpenDocument hands this 1 on as its result. The expected list holds no "from ANSI" entry for
    // the empty reply.
    return 1;
}
std::int32_t VORN_CALL ProbeGetNextLine(char* pReply, std::int32_t /*lReplyLength*/) {
    Note("export");
    pReply[0] = 'x';
    pReply[1] = '\0';
    return 0;
}

// Reaches the probes above; FromAnsi can be made to throw to interrupt a reply.
class ProbeModule final : public VornModule {
public:
    enum class Throw { Nothing, BadAlloc, Other };
    explicit ProbeModule(Throw fromAnsi) : throw_(fromAnsi) {}

    bool Load(VornLoadFailure& /*why*/) override { return true; }
    VornAnyFn Find(const char* sName) override {
        // The casts drop the signatures, so each probe must keep the exact parameters and calling
        // convention of the export it stands for; a call through a different type is undefined.
        const std::string name = sName;
        // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the loader's generic type
        if (name == "vorndmsSetConnectInfo") {
            return reinterpret_cast<VornAnyFn>(&ProbeConnectInfo);
        }
        if (name == "vorndmsStart") {
            return reinterpret_cast<VornAnyFn>(&ProbeStart);
        }
        if (name == "vorndmsOpenDoc") {
            return reinterpret_cast<VornAnyFn>(&ProbeOpenDoc);
        }
        if (name == "vorndmsGetNextLine2") {
            return reinterpret_cast<VornAnyFn>(&ProbeGetNextLine);
        }
        // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
        return nullptr;
    }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        Note("to ANSI");
        return std::string(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        // Noted ahead of the throw, so an interrupted conversion still leaves its entry.
        Note("from ANSI");
        if (throw_ == Throw::BadAlloc) {
            throw std::bad_alloc();
        }
        if (throw_ == Throw::Other) {
            throw std::runtime_error("conversion failed");
        }
        return std::string(sAnsi);
    }

private:
    Throw throw_;
};

class LibraryCallScope : public ::testing::Test {
protected:
    void Use(ProbeModule::Throw fromAnsi) {
        Loader().Install(std::make_unique<ProbeModule>(fromAnsi));
        // Cleared after the install, so nothing noted while modules are exchanged reaches a test's
        // expected list.
        Seen().clear();
    }
    void TearDown() override { Loader().Install(nullptr); }
};

TEST_F(LibraryCallScope, CoversTheLibraryCallAloneAndEndsWithIt) {
    Use(ProbeModule::Throw::Nothing);
    clsVornArchive archive;
    EXPECT_EQ(archive.Connect("host", "1"), 0);
    EXPECT_EQ(archive.OpenDocument(1, "D1", 1), 1);
    EXPECT_EQ(archive.GetNextLine(), "x");
    // Connect converts once and then makes two calls. Conversions show "none" because they run
    // before the call is recorded or after it has ended.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"to ANSI:none", "export:vorndmsSetConnectInfo",
                                                "export:vorndmsStart", "to ANSI:none",
                                                "export:vorndmsOpenDoc",
                                                "export:vorndmsGetNextLine2", "from ANSI:none"}));
    EXPECT_EQ(Loader().CallInProgress(), nullptr);
}

TEST_F(LibraryCallScope, AnInterruptedReplyIsReportedForWhatItWas) {
    struct Case {
        ProbeModule::Throw fromAnsi;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {ProbeModule::Throw::BadAlloc, test::kNoMemoryForCall},
        {ProbeModule::Throw::Other, test::kCallFailed},
    };
    for (const Case& c : cases) {
        Use(c.fromAnsi);
        clsVornArchive archive;
        EXPECT_EQ(archive.GetNextLine(), "") << c.failure;
        EXPECT_EQ(archive.GetLastErrorMessage(), c.failure);
        EXPECT_EQ(Loader().CallInProgress(), nullptr) << c.failure;
    }
}

}  // namespace
}  // namespace vorn
