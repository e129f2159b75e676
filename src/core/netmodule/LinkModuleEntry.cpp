// The module's one export: the table of the network code it carries.

#include "core/netmodule/LinkModule.h"

#include "core/platform/HandOverSocket.h"

namespace {

LinkOutcome runExchange(LinkCallbacks& callbacks, int uiLang, const LinkOptions& options,
                        LinkOperation operation, const SettingImage& image) {
    return LinkExchange(callbacks, uiLang, options).run(operation, image);
}

constexpr LinkModuleTable kTable{kLinkModuleVersion, &runExchange, &listenForHandOvers,
                                 &handOverTo};

} // namespace

extern "C" Q_DECL_EXPORT const LinkModuleTable* queldbldLinkModule() {
    return &kTable;
}
