/*
 * Tests the exceptions that report failed requests, and the helpers that choose and judge them. A
 * status, made of a code with an optional message and detail, goes into an exception, which turns
 * it into a code for its kind, a full text from what() and a shorter reason(). Further tests
 * follow exceptions through throwing and copying, check which type throwExchangeFailure picks, and
 * ask failedWithoutChange whether the system was surely left as it was. Two value errors are
 * checked to lie outside the family.
 */
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace pelk;

namespace {

// No message and an empty message are different inputs: with code 300 the first gives "Connection
// Failed", the second "Connection Failed : " with nothing after the separator.
CMPIStatus status(CMPIrc rc) { return CMPIStatus{rc, std::nullopt}; }
CMPIStatus status(CMPIrc rc, const std::string& msg) { return CMPIStatus{rc, msg}; }

struct FamilyCase {
    const char* name;
    // Returning the base type by value slices off the derived part, so the rows pass only if code,
    // text and reason are kept in EPELKError itself.
    std::function<EPELKError()> make;
    // The number of the error kind, not of the CIM status: statuses 3, 8, 18 and 302 in an
    // ECIMError all give 3.
    int code;
    const char* what;
    // The line a user reads after "Reason: ": a status's own text without the
    // heading of the error's code.
    const char* reason;
};

// A CIM error takes its text from the status message if there is one, else from the table: 302
// becomes "Invalid port number", while 8, 1 and -5 fall to "Unknown Error". A detail follows the
// message in parentheses. An empty connection message leaves nothing to show as a reason, so
// reason() gives the heading "Connection Failed" instead.
TEST(PelkErrorTest, CodeAndMessageOfEveryKind)
{
    const FamilyCase cases[] = {
        {"plain code", [] { return EPELKError(13); }, 13, "Invalid object path", "Invalid object path"},
        {"code with detail", [] { return EPELKError(24, "Unable to open CIM Class Key file : keys.txt"); }, 24,
         "File not found : Unable to open CIM Class Key file : keys.txt",
         "File not found : Unable to open CIM Class Key file : keys.txt"},
        {"cim without message", [] { return ECIMError(status(3)); }, 3, "CIM Error : Invalid Namesapce", "Invalid Namesapce"},
        {"cim unlisted code 8", [] { return ECIMError(status(8)); }, 3, "CIM Error : Unknown Error", "Unknown Error"},
        {"cim failed 1", [] { return ECIMError(status(1)); }, 3, "CIM Error : Unknown Error", "Unknown Error"},
        {"cim negative code", [] { return ECIMError(status(-5)); }, 3, "CIM Error : Unknown Error", "Unknown Error"},
        {"cim client code", [] { return ECIMError(status(302)); }, 3, "CIM Error : Invalid port number", "Invalid port number"},
        {"cim with message", [] { return ECIMError(status(18, "wsman:UnsupportedFeature")); }, 3,
         "CIM Error : wsman:UnsupportedFeature", "wsman:UnsupportedFeature"},
        {"connection without message", [] { return EConnectionFailed(status(300)); }, 2, "Connection Failed", "Connection Failed"},
        {"connection empty message", [] { return EConnectionFailed(status(300, "")); }, 2, "Connection Failed : ", "Connection Failed"},
        {"connection with message", [] { return EConnectionFailed(status(300, "Could not connect")); }, 2,
         "Connection Failed : Could not connect", "Could not connect"},
        {"cim with detail", [] { return ECIMError(CMPIStatus{6, "wsa:DestinationUnreachable", "no such class"}); }, 3,
         "CIM Error : wsa:DestinationUnreachable (no such class)", "wsa:DestinationUnreachable (no such class)"},
        {"connection with detail",
         [] { return EConnectionFailed(CMPIStatus{300, "Reply is not well-formed XML", "line 1: bad"}); }, 2,
         "Connection Failed : Reply is not well-formed XML (line 1: bad)",
         "Reply is not well-formed XML (line 1: bad)"},
        // The system answered: nothing was wrong with the connection, so the
        // message is the reason alone.
        {"unusable reply",
         [] { return EUnusableReply(CMPIStatus{300, "Reply is not well-formed XML", "line 1: bad"}); }, 2,
         "Reply is not well-formed XML (line 1: bad)", "Reply is not well-formed XML (line 1: bad)"},
        {"not supported", [] { return EFunctionNotSupported("createUser"); }, 5,
         "Function not supported : createUser", "Function not supported : createUser"},
        {"returned failure",
         [] { return EFunctionReturnedWithFailure("CIM_Account::RequestStateChange", "Invalid Parameter", 5); }, 6,
         "Function returned with failure : CIM_Account::RequestStateChange : Invalid Parameter",
         "Function returned with failure : CIM_Account::RequestStateChange : Invalid Parameter"},
        {"password too long", [] { return ENotEnoughMemory(); }, 7, "Password is too long, supports 64 characters",
         "Password is too long, supports 64 characters"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EPELKError error = row.make();
        EXPECT_EQ(error.code(), row.code);
        EXPECT_STREQ(error.what(), row.what);
        EXPECT_EQ(error.reason(), row.reason);
    }
}

TEST(PelkErrorTest, TextTablesCoverEveryCode)
{
    EXPECT_STREQ(pelkErrorText(0), "Success");
    EXPECT_STREQ(pelkErrorText(12), "Invalid HTTP Protocol/scheme");
    EXPECT_STREQ(pelkErrorText(24), "File not found");
    // Both ends are included, so a code from 0 to 24 with an empty text is reported here by its
    // number.
    for (int code = 0; code <= 24; ++code) {
        EXPECT_STRNE(pelkErrorText(code), "") << code;
    }
    EXPECT_STREQ(cimStatusText(0), "Success");
    EXPECT_STREQ(cimStatusText(17), "Method not found");
    EXPECT_STREQ(cimStatusText(300), "Connection failed");
    EXPECT_STREQ(cimStatusText(301), "Method not implemented");
    // 299 and 303 lie just outside 300 to 302, which have texts of their own; the other numbers
    // show that low codes can fall to the general text too.
    for (int code : {1, 8, 9, 19, 299, 303}) {
        EXPECT_STREQ(cimStatusText(code), "Unknown Error") << code;
    }
}

TEST(PelkErrorTest, ThrownCopiesKeepEveryValue)
{
    try {
        throw ECIMError(status(18, "wsman:UnsupportedFeature"));
    } catch (const EPELKError& base) {
        // The reference cast throws std::bad_cast if the object is not an ECIMError, so reaching
        // the next line already shows that throwing kept the type.
        const auto& error = dynamic_cast<const ECIMError&>(base);
        ECIMError copy(error);
        EXPECT_EQ(copy.statusCode(), 18);
        EXPECT_EQ(copy.statusMessage(), "wsman:UnsupportedFeature");
        EXPECT_STREQ(copy.what(), error.what());
    }
    try {
        throw ECIMError(status(3));
    } catch (const std::exception& any) {
        const auto& error = dynamic_cast<const ECIMError&>(any);
        // For a CIM status without a message, statusMessage() gives the table text; a connection
        // failure, further down, gives an empty string.
        EXPECT_EQ(error.statusMessage(), "Invalid Namesapce");
        EXPECT_EQ(error.statusCode(), 3);
    }

    EConnectionFailed connection(status(300));
    EConnectionFailed connectionCopy(connection);
    EXPECT_EQ(connectionCopy.statusMessage(), "");
    EXPECT_EQ(connectionCopy.code(), 2);

    EFunctionReturnedWithFailure failure("CIM_Account::RequestStateChange", "Invalid Parameter", 5);
    EFunctionReturnedWithFailure failureCopy(failure);
    EXPECT_EQ(failureCopy.functionName(), "CIM_Account::RequestStateChange");
    EXPECT_EQ(failureCopy.returnText(), "Invalid Parameter");
    // The value the method returned, 5, stays apart from the code of this error kind, which is 6,
    // and does not appear in what().
    EXPECT_EQ(failureCopy.returnValue(), 5);
    EXPECT_STREQ(failureCopy.what(), failure.what());

    EFunctionNotSupported missing("createUser");
    EXPECT_EQ(EFunctionNotSupported(missing).functionName(), "createUser");
}

TEST(PelkErrorTest, ValueErrorsStandOutsideTheFamily)
{
    EInvalidValueObject type(0x2090);
    EInvalidValueObject typeCopy(type);
    EXPECT_STREQ(typeCopy.what(), "Invalid value object");
    EXPECT_EQ(typeCopy.type(), 0x2090);
    ECIMInvalidData data(0x100);
    ECIMInvalidData dataCopy(data);
    EXPECT_STREQ(dataCopy.what(), "Invalid data");
    EXPECT_EQ(dataCopy.state(), 0x100);
    // Casting down from std::exception asks what a general handler would ask. A null result means
    // that catch (const EPELKError&) lets these two pass, so code that wants them needs another
    // handler.
    EXPECT_EQ(dynamic_cast<const EPELKError*>(static_cast<const std::exception*>(&type)), nullptr);
    EXPECT_EQ(dynamic_cast<const EPELKError*>(static_cast<const std::exception*>(&data)), nullptr);
}

TEST(PelkErrorTest, AFailedExchangeIsAnUnusableReplyOnlyWhenTheSystemAnswered)
{
    CMPIStatus lost{300, "Read failed (timeout or connection lost)"};
    try {
        // EUnusableReply derives from EConnectionFailed, so its handler has to come first; placed
        // second it would never run.
        throwExchangeFailure(lost);
    } catch (const EUnusableReply&) {
        ADD_FAILURE() << "no answer came";
    } catch (const EConnectionFailed& failure) {
        EXPECT_STREQ(failure.what(), "Connection Failed : Read failed (timeout or connection lost)");
    }
    CMPIStatus answered{300, "Enumeration stopped: no progress"};
    // The code is 300 as before; this flag is what turns the failure into an unusable reply.
    answered.answered = true;
    // Every catcher of a lost connection still catches it.
    EXPECT_THROW(throwExchangeFailure(answered), EConnectionFailed);
    EXPECT_THROW(throwExchangeFailure(answered), EUnusableReply);
}

// A reply cut off while connecting has no message of its own: the detail is
// the reason, as after any other cut, and the message carries it.
TEST(PelkErrorTest, AFailureWithOnlyADetailGivesItAsTheReason)
{
    // With no message the detail takes its place, without the parentheses it has after a message.
    // The accessors still keep them apart: statusMessage() is empty and statusDetail() holds the
    // text.
    CMPIStatus cut{300, std::nullopt};
    cut.detail = "Read failed (timeout or connection lost)";
    const EConnectionFailed failure(cut);
    EXPECT_STREQ(failure.what(), "Connection Failed : Read failed (timeout or connection lost)");
    EXPECT_EQ(failure.reason(), "Read failed (timeout or connection lost)");
    EXPECT_EQ(failure.statusMessage(), "");
    EXPECT_EQ(failure.statusDetail(), "Read failed (timeout or connection lost)");
    const EConnectionFailed bare(CMPIStatus{300, std::nullopt});
    EXPECT_STREQ(bare.what(), "Connection Failed");
    EXPECT_EQ(bare.reason(), "Connection Failed");
}

// Only an answer that the request failed (or a refusal before it went out)
// says nothing changed; after a reply lost, cut or unreadable, or a result
// that cannot be read, what the system did is not known.
TEST(PelkErrorTest, OnlyAnAnsweredFailureSaysNothingChanged)
{
    CMPIStatus unreadable{300, "Reply is not well-formed XML"};
    unreadable.answered = true;
    // Code 300 gives false whether or not the system answered, and the two types outside the
    // EPELKError family give false as well, so an unfamiliar exception counts as a possible
    // change.
    const struct {
        const char* name;
        std::function<void()> raise;
        bool unchanged;
    } cases[] = {
        {"fault", [] { throw ECIMError(status(1, "wsman:InternalError")); }, true},
        {"failure code", [] { throw EFunctionReturnedWithFailure("Vorn::SchedulePowerTimer", "Invalid", 1); }, true},
        {"method missing", [] { throw EFunctionNotSupported("Write"); }, true},
        {"refused before sending", [] { throw EPELKError(10); }, true},
        {"reply lost", [] { throwExchangeFailure(CMPIStatus{300, "Read failed (timeout or connection lost)"}); },
         false},
        {"reply unreadable", [&] { throwExchangeFailure(unreadable); }, false},
        {"result unreadable", [] { throw ECIMInvalidData(0x100); }, false},
        {"anything else", [] { throw std::runtime_error("bad"); }, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        try {
            row.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& error) {
            // The exception is caught by reference, which keeps its real type for
            // failedWithoutChange to judge by.
            EXPECT_EQ(failedWithoutChange(error), row.unchanged);
        }
    }
}

TEST(PelkErrorTest, CheckStatusThrowsOnlyOnFailure)
{
    EXPECT_NO_THROW(checkStatus(status(0)));
    try {
        // The status carries no message, so the expected text comes from the status table.
        checkStatus(status(12));
        FAIL() << "no exception";
    } catch (const ECIMError& error) {
        EXPECT_STREQ(error.what(), "CIM Error : No such Property");
    }
}

}  // namespace
