#include "server/packet/BufferPool.h"

namespace {

// Made as the module loads, before any thread can reach it: the parts of a result read in parts
// write their first packets on several threads at once.
BufferPool g_bufferPool;

}  // namespace

BufferPool& BufferPool::Instance() { return g_bufferPool; }
