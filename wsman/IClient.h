// The CIM client interface that every command handler reaches through its
// thread's command context.
#pragma once

namespace pelk {

class IClient {
public:
    virtual ~IClient() = default;
};

}  // namespace pelk
