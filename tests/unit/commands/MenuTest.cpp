// The account and roles menus on the desktop fixture: numbers checked against
// the last listing, role choices by number, comma-separated words, and the end
// of input at any prompt.
#include "commands/system/AccountMenu.h"
#include "commands/MenuInput.h"
#include "commands/system/RolesMenu.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace vantrel {
namespace {

using pelk::testing::InMemoryClient;
using pelk::CMPI_goodValue;
using pelk::CMPI_RC_OK;
using pelk::CMPI_uint32;
using pelk::CMPICount;
using pelk::CMPIData;
using pelk::CMPIStatus;

// Supplies the result the fake methods hand back for success. The menus read a zero return value
// as done; the 4 used in FailedCreateEndsTheMenuWithFailure makes the same call end the menu with
// -1.
pelk::CCIMPropertyValue returnZero()
{
    CMPIData zero;
    zero.type = CMPI_uint32;
    zero.state = CMPI_goodValue;
    zero.value.uint32 = 0;
    return pelk::CCIMPropertyValue(zero, false);
}

// The object paths of an argument that is an array of references, as text.
std::string referencesText(const pelk::CCIMArgument& in, const char* name)
{
    CMPIStatus rc;
    const CMPIData data = in.native()->getArg(name, &rc);
    // A failed lookup and an argument without an array both give the empty text, and so does an
    // array with no elements. A test that expects "" must therefore check separately that the
    // method was called at all.
    if (rc.rc != CMPI_RC_OK || data.value.array == nullptr) {
        return "";
    }
    std::string text;
    for (CMPICount i = 0; i < data.value.array->getSize(); ++i) {
        const CMPIData element = data.value.array->getElementAt(i);
        // Elements without a reference are skipped. Each path kept ends in a newline, so two
        // neighbouring paths cannot run together and match a role name by accident.
        if (element.value.ref != nullptr) {
            text += element.value.ref->toString() + "\n";
        }
    }
    return text;
}

// One menu run: the typed input, what it printed and what it sent.
struct MenuRun {
    // The value the menu function returned: 0 for a normal end, -1 where a test expects the menu
    // to end as a failure.
    int result = 0;
    std::string out;
    std::string err;
};

// Gives each test a fresh in-memory client with three faked methods, and runs a menu against it
// with typed input. The client is made in SetUp(), moves into the shared CommandContext on the
// first run(), and is still watched through the plain pointer afterwards.
class MenuTest : public ::testing::Test {
protected:
    // gtest calls this before each test, and the table tests call it again for every row. It must
    // therefore put back everything a run can change: the context, the recorded roles, the create
    // counter and the client.
    void SetUp() override
    {
        // The context is one object shared through instance(), so words or a connection from an
        // earlier row would carry over without this.
        CommandContext::instance().reset();
        assignedRoles.clear();
        createCalls = 0;
        auto owned = pelk::testing::desktopClient();
        // The plain pointer is taken now because run() gives the owning pointer away, while the
        // tests still need to count requests and replace handlers.
        client = owned.get();
        client->onMethod("CIM_RoleBasedAuthorizationService", "AssignRoles",
                         [this](pelk::testing::FixtureInstance&, const pelk::CCIMArgument& in, pelk::CCIMArgument*) {
                             // One entry is added for each call, even when no roles were sent, so
                             // the size of the vector is the number of AssignRoles calls.
                             assignedRoles.push_back(referencesText(in, "Roles"));
                             return returnZero();
                         });
        client->onMethod("CIM_RoleBasedAuthorizationService", "ModifyRole",
                         [](pelk::testing::FixtureInstance&, const pelk::CCIMArgument&, pelk::CCIMArgument*) {
                             return returnZero();
                         });
        client->onMethod("CIM_AccountManagementService", "CreateAccount",
                         [this](pelk::testing::FixtureInstance&, const pelk::CCIMArgument&, pelk::CCIMArgument*) {
                             ++createCalls;
                             return returnZero();
                         });
        owned_ = std::move(owned);
    }
    void TearDown() override { CommandContext::instance().reset(); }

    // Runs one menu function with the given command words, feeding it the input as if typed and
    // collecting both output streams. It can be called more than once in a test; later calls work
    // on the same client.
    MenuRun run(const std::vector<std::string>& words, const std::string& input, int (*command)())
    {
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, words);
        // Only the first run after SetUp() has a client to hand over. On a second run owned_ is
        // empty and the context keeps its connection, which is how DeleteTakesTheListedPosition
        // can list the accounts after its own deletion.
        if (owned_) {
            context.connection = std::move(owned_);
        }
        std::istringstream typed(input);
        // std::cin reads from the string from here on. Changing the buffer also clears the stream
        // state, so a previous run that stopped at the end of its input does not make the first
        // read of this one fail.
        std::streambuf* saved = std::cin.rdbuf(typed.rdbuf());
        std::cin.clear();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        MenuRun outcome;
        outcome.result = command();
        // Both captures have to be ended before another run starts, since gtest allows only one
        // capture of each stream at a time.
        outcome.err = ::testing::internal::GetCapturedStderr();
        outcome.out = ::testing::internal::GetCapturedStdout();
        // The old buffer goes back before the function returns, because the local string stream is
        // destroyed then and std::cin would be left pointing into it.
        std::cin.rdbuf(saved);
        std::cin.clear();
        return outcome;
    }

    // The word "manage" is what opens the interactive menu; MenusWithoutManageChangeNothing covers
    // the words that do not.
    MenuRun account(const std::string& input) { return run({"account", "manage"}, input, accountMenu); }
    MenuRun roles(const std::string& input) { return run({"roles", "manage"}, input, rolesMenu); }

    // Does not own the client: owned_ does until the first run, the context's connection after it.
    InMemoryClient* client = nullptr;
    std::vector<std::string> assignedRoles;
    int createCalls = 0;

private:
    // Set between SetUp() and the first run(), empty afterwards.
    std::unique_ptr<InMemoryClient> owned_;
};

// The full text of the question is searched for, so finding it or not tells whether a menu got as
// far as offering another round.
constexpr const char* kContinue = "\n\nDo you want to continue (Y/N): ";

// Each row types a faulty or cut-off answer at a different prompt and checks the message, the
// return value and whether the continue question followed. No row may change an account.
TEST_F(MenuTest, AccountMenuAnswersInputErrorsAndEndsAtEndOfInput)
{
    struct Row {
        const char* name;
        std::string input;
        std::string expected;  // in the output
        // False where the menu ends straight after the error; true where the error only ends the
        // chosen action and the question still comes.
        bool asksToContinue;
        int result = 0;  // an option that is not on a menu ends it as a failure
    };
    // In "3\n2\nn\n", 3 picks deletion, 2 is the account number and n declines to continue. The
    // accounts are numbered 0 and 1, so 2 is the first number refused. 99999999999 is all digits
    // but does not fit an int, and gets a message of its own.
    const std::vector<Row> rows = {
        {"option 5", "5\n", "\nError: Invalid option.", false, -1},
        {"a letter", "x\n", "\nError: Invalid option.", false, -1},
        {"end of input at the option", "", "\nError: Invalid input.\n", false},
        {"number one past the two accounts", "3\n2\nn\n", "\nInvalid User instance number selected by user\n", true},
        {"number with a letter", "3\n1a\nn\n", "\nInvalid User instance number selected by user\n", true},
        {"number beyond int", "3\n99999999999\nn\n", "\nInvalid instance number\n", true},
        {"end of input at the number", "3\n", "\nInvalid User instance number selected by user\n", true},
        {"modify answer 12", "4\n12\nn\n", "\nError: Please select option 1, 2, or 3.\n", false, -1},
        {"assign roles to a non-number", "4\n2\nx\nn\n", "\nError: Please enter a numeric value.\n", true},
        {"empty new password", "4\n1\n1\n\nn\n", "\nError: Invalid input.\n", true},
        {"new password cut by end of input", "4\n1\n1\nabc", "\nError: Invalid input.\n", true},
        {"end of input at the user id", "2\n0\n", "\nError: Invalid input.\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // gtest has already run SetUp() once, and will run TearDown() once more after the loop.
        // Both can be repeated, and the fresh client makes the zero count below apply to this row
        // alone.
        SetUp();
        const MenuRun outcome = account(row.input);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_NE(outcome.out.find(row.expected), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find(kContinue) != std::string::npos, row.asksToContinue);
        // One sum covers modifying, deleting and creating: none of the counts can be negative, so
        // zero means that none of them happened.
        EXPECT_EQ(client->countOf("Put") + client->countOf("Delete") + createCalls, 0U);
        TearDown();
    }
}

// Both y and Y start another round. The input lists the accounts three times and then declines, so
// the first menu line must appear three times.
TEST_F(MenuTest, ContinueShowsTheMenuAgain)
{
    const MenuRun outcome = account("1\ny\n1\nY\n1\nn\n");
    EXPECT_EQ(outcome.result, 0);
    std::size_t shown = 0;
    for (std::size_t at = outcome.out.find("\t1. List all Accounts"); at != std::string::npos;
         at = outcome.out.find("\t1. List all Accounts", at + 1)) {
        ++shown;
    }
    EXPECT_EQ(shown, 3U);
    EXPECT_NE(outcome.out.find("\nUser Instance 1\n"), std::string::npos);
}

// Number 1 is the second account in the listing, "operator". The second run goes to the same
// client, so the missing name shows that the right account was deleted, not merely that some
// delete was sent.
TEST_F(MenuTest, DeleteTakesTheListedPosition)
{
    const MenuRun outcome = account("3\n1\nn\n");
    EXPECT_EQ(outcome.result, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("User Deleted Successfully"), std::string::npos);
    EXPECT_EQ(client->countOf("Delete"), 1U);
    const MenuRun listed = account("1\nn\n");
    EXPECT_EQ(listed.out.find("operator"), std::string::npos);
}

TEST_F(MenuTest, NewPasswordIsSentButNeverPrinted)
{
    // Whether the in-memory client finds the account under its rebuilt path
    // does not matter here: the password went out, and only as stars.
    const MenuRun outcome = account("4\n1\n1\nN3w-Secret\nn\n");
    // Without this check the two searches below would also pass if the menu had stopped before it
    // used the password.
    EXPECT_EQ(client->countOf("Put"), 1U);
    EXPECT_EQ(outcome.err.find("N3w-Secret"), std::string::npos);
    EXPECT_EQ(outcome.out.find("N3w-Secret"), std::string::npos);
    // The password has ten characters and ten stars are looked for.
    EXPECT_NE(outcome.out.find("**********"), std::string::npos);
}

// The typed 4, 2 and 1 lead to assigning roles to account 1; the row's text is then the role
// choice. A number beyond the list is dropped as long as another one is valid, but a piece that is
// not a number refuses the whole choice.
TEST_F(MenuTest, RolesAreChosenByNumber)
{
    struct Row {
        const char* name;
        std::string numbers;
        std::vector<std::string> sent;      // role names in the one AssignRoles call
        std::vector<std::string> notSent;
        const char* message;
    };
    // In "0,7" only 0 names a listed role, yet two roles are expected in the call. The account
    // already holds Operator, as RemoveRolesSplitsTheTypedNames shows, so the call carries the
    // held roles together with the chosen one.
    const std::vector<Row> rows = {
        {"a number beyond the roles is skipped", "0,7", {"Administrator", "Operator"}, {"ReadOnly"},
         "Roles assigned Successfully"},
        {"a piece that is no number assigns nothing", "0,x", {}, {},
         "\nError: Instance number is not valid. Role assign failed.\n"},
        {"a number with letters is no number", "2a", {}, {},
         "\nError: Instance number is not valid. Role assign failed.\n"},
        {"only numbers beyond the roles", "9", {}, {},
         "\nError: Instance number is not valid. Role assign failed.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const MenuRun outcome = account("4\n2\n1\n" + row.numbers + "\nn\n");
        EXPECT_NE(outcome.out.find(row.message), std::string::npos) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("\nRole Instance 2\n"), std::string::npos);
        // Has to be an ASSERT, because the loops below index the first entry. Rows that expect no
        // call have both lists empty and never reach that index.
        ASSERT_EQ(assignedRoles.size(), row.sent.empty() ? 0U : 1U);
        for (const std::string& name : row.sent) {
            EXPECT_NE(assignedRoles[0].find(name), std::string::npos) << name;
        }
        for (const std::string& name : row.notSent) {
            EXPECT_EQ(assignedRoles[0].find(name), std::string::npos) << name;
        }
        TearDown();
    }
}

// The comma after the only name must not produce a second, empty role name. Account 1 holds just
// Operator, so removing it leaves nothing to send.
TEST_F(MenuTest, RemoveRolesSplitsTheTypedNames)
{
    const MenuRun outcome = account("4\n3\n1\nOperator,\nn\n");
    EXPECT_NE(outcome.out.find("Roles removed Successfully"), std::string::npos) << outcome.err;
    // Tells a call with an empty role list, which is expected, from no call at all; the text
    // compared next would be empty for both reasons.
    ASSERT_EQ(assignedRoles.size(), 1U);
    EXPECT_EQ(assignedRoles[0], "");
}

TEST_F(MenuTest, CreateAccountThenAssignRoles)
{
    const MenuRun outcome = account("2\n0\nbob\nPw-1234\nacme\ny\n2\nn\n");
    // The role step finds no account, but that does not turn the finished creation into a failure:
    // the result stays 0.
    EXPECT_EQ(outcome.result, 0) << outcome.err;
    EXPECT_EQ(createCalls, 1);
    EXPECT_NE(outcome.out.find("\nUser Added Successfully\n"), std::string::npos);
    EXPECT_EQ(outcome.out.find("Pw-1234"), std::string::npos);
    // The fixture's CreateAccount adds no account: the new one is not found,
    // so its number is one past the last and no account is picked.
    EXPECT_NE(outcome.out.find("\nError: Could not get User instance\n"), std::string::npos);
}

TEST_F(MenuTest, FailedCreateEndsTheMenuWithFailure)
{
    // Takes the place of the handler from SetUp() for the same class and method, so createCalls is
    // not counted in this test.
    client->onMethod("CIM_AccountManagementService", "CreateAccount",
                     [](pelk::testing::FixtureInstance&, const pelk::CCIMArgument&, pelk::CCIMArgument*) {
                         CMPIData refused;
                         refused.type = CMPI_uint32;
                         refused.state = CMPI_goodValue;
                         refused.value.uint32 = 4;
                         return pelk::CCIMPropertyValue(refused, false);
                     });
    // The answers stop after the creation because the menu ends there: the error goes to the error
    // stream, and the continue question is not asked.
    const MenuRun outcome = account("2\n0\nbob\nPw-1234\nacme\ny\n");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_NE(outcome.err.find("Error: Adding user failed\n"), std::string::npos);
    EXPECT_EQ(outcome.out.find(kContinue), std::string::npos);
}

// Calls the lookup directly, without a menu, so the context is prepared here by hand. A name that
// is not found gives the number of accounts, 2 here. "Operator" differs only in case and "oper" is
// only a beginning, and neither matches account 1.
TEST_F(MenuTest, FindAccountIndexMatchesTheWholeUserId)
{
    CommandContext& context = CommandContext::instance();
    context.initialize(CCmdOption{}, {});
    context.connection = pelk::testing::desktopClient();
    EXPECT_EQ(findAccountIndex("operator"), 1U);
    EXPECT_EQ(findAccountIndex("Operator"), 2U);
    EXPECT_EQ(findAccountIndex("oper"), 2U);
}

// Runs the roles menu through listing, wrong answers and both ways of changing a role. The number
// of ModifyRole calls shows that a faulty or cut-off session sends nothing.
TEST_F(MenuTest, RolesMenu)
{
    struct Row {
        const char* name;
        std::string input;
        std::string expected;
        std::size_t modifyCalls;
        // A session that ends on an option not in the list did nothing.
        int result = 0;
    };
    // Roles are numbered 0 to 2, so 3 is one past the last. Two rows join the continue question to
    // the message, which also checks that it follows directly. Option 3 still gets that question
    // but returns -1, unlike a wrong option in the account menu, which ends without asking.
    const std::vector<Row> rows = {
        {"list", "1\nn\n", "\nRole Instance 2\n", 0},
        {"option 3", "3\nn\n", "\nChoose Correct option from the list above " + std::string(kContinue), 0, -1},
        {"non-numeric role", "2\nx\nn\n", "Choose valid instance number from the above list : " + std::string(kContinue),
         0},
        {"role one past the last", "2\n3\nn\n", "\nError: Could not get role instance\n", 0},
        {"append to a role", "2\n1\n1\n  \n read,*\nn\n", "Assigned permission Successfully", 1},
        {"re-assign a role", "2\n2\n2\nread,* write,*\nn\n", "Assigned permission Successfully", 1},
        {"no privileges before the end", "2\n1\n1\n", "\nError: Invalid input.\n", 0},
        {"wrong sub-option", "2\n1\n7\nn\n", "\nChoose correct option from the list above ", 0},
        {"end of input at the option", "", "Enter the option number from the above list: ", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const MenuRun outcome = roles(row.input);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_NE(outcome.out.find(row.expected), std::string::npos) << outcome.out << outcome.err;
        EXPECT_EQ(client->countOf("ModifyRole"), row.modifyCalls) << outcome.err;
        TearDown();
    }
}

// The input offers a valid option, but without "manage" the command must return 0 and send no
// request, not even one that only reads.
TEST_F(MenuTest, MenusWithoutManageChangeNothing)
{
    for (const auto& words : {std::vector<std::string>{"account"}, std::vector<std::string>{"account", "list"}}) {
        SetUp();
        EXPECT_EQ(run(words, "1\n", accountMenu).result, 0);
        EXPECT_TRUE(client->requests().empty());
        TearDown();
    }
    // The last case needs no TearDown() of its own, since gtest runs it after the test body.
    SetUp();
    EXPECT_EQ(run({"roles", "show"}, "1\n", rolesMenu).result, 0);
    EXPECT_TRUE(client->requests().empty());
}

// Empty pieces at the start and in the middle are kept, but a comma at the very end adds none:
// "a,,b" gives three pieces, while "Admin,Operator," gives two.
TEST(MenuInputTest, SplitAtCommas)
{
    struct Row {
        const char* text;
        std::vector<std::string> pieces;
    };
    const std::vector<Row> rows = {
        {"Admin,Operator,", {"Admin", "Operator"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a", {"a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(splitAtCommas(row.text), row.pieces);
    }
}

}  // namespace
}  // namespace vantrel
