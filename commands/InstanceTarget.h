// The targets that stand for one CIM instance (user, role, ...): the command
// object and the menu executor around the instance, and the open step and
// enumerate handler a target-table row names for them.
#pragma once

#include "cim/core/CIMHandle.h"
#include "commands/BaseExec.h"
#include "commands/EnumerateRecords.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"

namespace vantrel {

// `Base` built around a copy of one instance.
template <class Base, class CimClass>
class WithInstance : public Base {
public:
    explicit WithInstance(const pelk::CIMHandle<CimClass>& instance) : instance_(instance) {}

protected:
    pelk::CIMHandle<CimClass> instance_;
};

// The command object of the target (its path step and command words) and the
// executor of the interactive menus.
template <class CimClass>
using CInstanceTargetJsonIo = WithInstance<CTargetJsonIo, CimClass>;
template <class CimClass>
using CInstanceExec = WithInstance<CBaseExec, CimClass>;

// Enumerates with `enumerate`, picks the instance(s) of the path word with
// `collect(options, cursor, instance)` and walks on in `Command` built around
// the first (openTarget).
template <class Command, auto enumerate, auto collect>
int openInstanceTarget(const TargetStep& step)
{
    return openTarget<Command>(step, enumerate, collect);
}

// "enumerate <word>": the records `collect(client)` gives, each through
// `make(record, instanceNumber)` (enumerateRecords).
template <auto collect, auto make>
int enumerateInstances(TargetType type)
{
    return enumerateRecords(type, [](pelk::IClient& connection) { return collect(&connection); }, make);
}

}  // namespace vantrel
