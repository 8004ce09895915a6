/*
 * Holds one of two kinds of call-back and invokes it from fire(), which the instant-action base
 * triggers once per start.
 */
#include "engine/actions/CallFunc.h"

namespace qb {

RefPtr<CallFunc> CallFunc::create(NodeDataFn fn, int data) {
    RefPtr<CallFunc> a(new CallFunc());
    a->withNode_ = std::move(fn);
    a->data_ = data;
    return a;
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    RefPtr<CallFunc> a(new CallFunc());
    a->plain_ = std::move(fn);
    return a;
}

void CallFunc::fire() {
    // An empty std::function throws when called, so each is tested first; with both empty nothing
    // happens.
    if (withNode_) {
        withNode_(target_, data_);
    } else if (plain_) {
        plain_();
    }
}

}  // namespace qb
