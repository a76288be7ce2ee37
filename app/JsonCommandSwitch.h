// The JSON-mode command switch: the management agent's words (checkconnection,
// version, parsealert, closeveskobject ...) and every other word on to the
// command tree, each answered as JSON.
#pragma once

#include "core/CommandRegistry.h"
#include "core/JsonSerializable.h"

#include <map>
#include <string>

namespace vantrel {

// Routes the command words of the thread's context to the agent's own words
// here or to the registered JSON-mode handlers; resets the context afterwards.
int dispatchJsonCommand(const CommandRegistry& registry);

int jsonCheckConnectionCommand();
int jsonVersionCommand();
int jsonCloseVESKCommand();

class CheckConnection : public IJsonSerializable {
public:
    explicit CheckConnection(bool canConnect) : canConnect_(canConnect) {}
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }

private:
    bool canConnect_;
};

class Version_Dispatcher : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
};

// A member list under "Members", written only when set.
class CheckConnectionCollection_Dispatcher : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }

    Json::Value members;
};

using VersionCollection = CheckConnectionCollection_Dispatcher;

}  // namespace vantrel
