#include "app/BuilderHooks.h"

CBuilderHooks standardBuilderHooks() {
    CBuilderHooks hooks;
    return hooks;
}
