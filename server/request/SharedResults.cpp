#include "server/request/SharedResults.h"

SharedResults& SharedResults::Instance() {
    // Made on first use (the server is built with thread-safe statics) and gone when the
    // library is unloaded, which COM does only once no server object is left.
    static SharedResults instance;
    return instance;
}

