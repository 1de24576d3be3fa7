/*
 * Fixes, as compile-time constants, the routing data of each remote call: a readable name, a
 * function code, a service, whether it is signed, whether it waits for its reply or hands back a
 * pending one, and whether the body is a Command or a bare record. Many descriptors share the same
 * function code and service and differ only in name, so the route alone does not identify the
 * call; the body built from the operation's data decides. The `all` array lists the 44 descriptors
 * once each. It can be used to walk every call, such as to check the names.
 */
#pragma once

// The 44 method calls of the system, each fixed to one function code ("_oprn"), one service
// ("_intf", empty for none), one signing flag and one form. The connector's two procedures take a
// descriptor from here; no operation chooses these constants itself.

#include <array>
#include <cstdint>
#include <string_view>

namespace sdk_core::vemar::types {

// waits: the call waits for its reply and checks it (call_method). pending: the call hands its
// pending reply back after the send (send_method_call); the order actions use this form.
enum class CallForm : std::uint8_t { waits, pending };

// What the body is: a Command<T> (account, StockCommon, data keys and "_json"), or a bare login
// or token record whose own keys are the whole body.
enum class CallParams : std::uint8_t { command, bare };

// Each field is a literal, so string_views point at static storage and a descriptor may be copied
// or kept by pointer freely.
struct CallDescriptor {
    // A label for messages; it starts with "call_method<" on every waits entry and with
    // "send_method_call<" on every pending one.
    std::string_view name;
    std::string_view function_code;
    // Empty only on the five session entries, which are also the only ones apart from
    // recover_event to use the bare form.
    std::string_view service;
    // True on the fifteen stock and futures-options order actions and on condition_set; every
    // other call is unsigned.
    bool is_signed;
    CallForm form;
    CallParams params;
};

namespace calls {

using enum CallForm;
using enum CallParams;

// Session and authentication.
inline constexpr CallDescriptor authenticate_phase1{
    "call_method<AuthenticatePhase1>", "AthMFAAUTHN", "", false, waits, bare};
// Has the same function code, service, flag, form and params as phase 1; only the name tells the
// two phases apart.
inline constexpr CallDescriptor authenticate_phase2{
    "call_method<AuthenticatePhase2>", "AthMFAAUTHN", "", false, waits, bare};
inline constexpr CallDescriptor dma_authenticate{"call_method<AthPWDAUTHN>", "AthPWDAUTHN", "", false, waits, bare};
inline constexpr CallDescriptor auth_encrypt{"call_method<Ath3rdAUTHN>", "Ath3rdAUTHN", "", false, waits, bare};
// The one session call whose body is a Command, so it carries the account and template keys.
inline constexpr CallDescriptor recover_event{"call_method<XCPRecover>", "XCPRecover", "", false, waits, command};

// Stock order actions.
inline constexpr CallDescriptor place_order{
    "send_method_call<place_order>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
// Identical to place_order except for the name: placing, cancelling and changing an order all go
// through one function code and service.
inline constexpr CallDescriptor cancel_order{
    "send_method_call<cancel_order>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor modify_price{
    "send_method_call<modify_price>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
// Also the futures and options lot change.
inline constexpr CallDescriptor modify_quantity{
    "send_method_call<modify_quantity>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
// Batch actions use a separate function code from single actions but the same service, signing and
// pending form.
inline constexpr CallDescriptor batch_place_order{
    "send_method_call<batch_place_order>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor batch_modify_quantity{
    "send_method_call<batch_modify_quantity>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor batch_modify_price{
    "send_method_call<batch_modify_price>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
// Batch cancel shares every routing field with the other three stock batch actions.
inline constexpr CallDescriptor batch_cancel_order{
    "send_method_call<batch_cancel_order>", "BatXBFTXOrd", "ICPXBF", true, pending, command};

// Stock queries.
inline constexpr CallDescriptor order_result{
    "call_method<OrderResultRequest>", "GetXBFTXOrd", "ICPXBF", false, waits, command};
// Shares its route with order_result; the request data is what separates history from result.
inline constexpr CallDescriptor order_history{
    "call_method<OrderHistoryRequest>", "GetXBFTXOrd", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor stock_dealt_history{
    "call_method<stock::DealtHistoryRequest>", "GetXBFTXFIL", "ICPXBF", false, waits, command};
// Uses the batch actions' function code but is unsigned and waits, so signing and form come from
// the descriptor, not from the code.
inline constexpr CallDescriptor stock_batch_order_list{
    "call_method<stock::BatchOrderListRequest>", "BatXBFTXOrd", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor stock_batch_order_detail{
    "call_method<stock::BatchOrderDetailRequest>", "BatXBFTXOrd", "ICPXBF", false, waits, command};
// Goes to a different service from the other stock queries.
inline constexpr CallDescriptor margin_loan_quota{
    "call_method<RepXBIFSINS>", "RepXBIFSINS", "ICPXBI", false, waits, command};
// Listed among the stock queries, but its service differs from that of the neighbouring entries.
inline constexpr CallDescriptor futopt_items{
    "call_method<GetNFOMacomExt>", "GetNFOMacomExt", "TAOBOConMgmt", false, waits, command};
// Shares function code and service with estimate_margin.
inline constexpr CallDescriptor inventory{"call_method<Inventory>", "WktXBFTXAcc", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor bank_remain{"call_method<BankRemain>", "RepXBBASLDR", "ICPXBB", false, waits, command};
// Same route as bank_remain.
inline constexpr CallDescriptor unrealized_profit{
    "call_method<UnrealizedProfit>", "RepXBBASLDR", "ICPXBB", false, waits, command};
inline constexpr CallDescriptor realized_profit{
    "call_method<RealizedProfit>", "RepXBBOPLDR", "ICPXBB", false, waits, command};
// Same route as realized_profit.
inline constexpr CallDescriptor query_settlements{
    "call_method<QuerySettlementsRequest>", "RepXBBOPLDR", "ICPXBB", false, waits, command};
// The only call on its service.
inline constexpr CallDescriptor maintenance{"call_method<MTMXPXFIAST>", "MTMXPXFIAST", "XCPRAL", false, waits, command};

// Futures and options order actions.
inline constexpr CallDescriptor place_futopt_order{
    "send_method_call<place_futopt_order>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
// The futures-options actions repeat the stock actions' function codes, service, signing and form;
// only the names differ.
inline constexpr CallDescriptor cancel_futopt_order{
    "send_method_call<cancel_futopt_order>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor modify_futopt_price{
    "send_method_call<modify_futopt_price>", "SetXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor batch_place_futopt_order{
    "send_method_call<batch_place_futopt_order>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
// The batch lot change uses the same route as batch_modify_quantity.
inline constexpr CallDescriptor batch_modify_futopt_lot{
    "send_method_call<batch_modify_futopt_lot>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
inline constexpr CallDescriptor batch_modify_futopt_price{
    "send_method_call<batch_modify_futopt_price>", "BatXBFTXOrd", "ICPXBF", true, pending, command};
// The namespace in the name keeps this label distinct from the stock batch_cancel_order.
inline constexpr CallDescriptor futopt_batch_cancel_order{
    "send_method_call<futopt::batch_cancel_order>", "BatXBFTXOrd", "ICPXBF", true, pending, command};

// Futures and options queries.
inline constexpr CallDescriptor futopt_order_result{
    "call_method<FutOptOrderResultRequest>", "GetXBFTXOrd", "ICPXBF", false, waits, command};
// Same route as stock_dealt_history.
inline constexpr CallDescriptor futopt_dealt_history{
    "call_method<futopt::DealtHistoryRequest>", "GetXBFTXFIL", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor futopt_batch_order_list{
    "call_method<futopt::BatchOrderListRequest>", "BatXBFTXOrd", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor futopt_batch_order_detail{
    "call_method<futopt::BatchOrderDetailRequest>", "BatXBFTXOrd", "ICPXBF", false, waits, command};
inline constexpr CallDescriptor estimate_margin{
    "call_method<EstimateMarginRequest>", "WktXBFTXAcc", "ICPXBF", false, waits, command};
// Equity, close_position_record and both position queries share one service.
inline constexpr CallDescriptor equity{
    "call_method<GetCAFMAFun>", "GetCAFMAFun", "TAOBBInvMgmt", false, waits, command};
inline constexpr CallDescriptor close_position_record{
    "call_method<GetOBBInvoi>", "GetOBBInvoi", "TAOBBInvMgmt", false, waits, command};
inline constexpr CallDescriptor single_position{
    "call_method<SinglePositionRequest>", "GetOBBPosit", "TAOBBInvMgmt", false, waits, command};
// Same route as single_position.
inline constexpr CallDescriptor hybrid_position{
    "call_method<HybridPositionRequest>", "GetOBBPosit", "TAOBBInvMgmt", false, waits, command};

// Conditional orders.
inline constexpr CallDescriptor condition_set{
    "call_method<ConditionSet>", "AtxXBFTXORD", "DAZIVOZER", true, waits, command};
// Uses condition_set's service but order_result's function code, and unlike condition_set it is
// unsigned; condition_set is the only signed call that waits.
inline constexpr CallDescriptor condition_get{
    "call_method<ConditionGet>", "GetXBFTXOrd", "DAZIVOZER", false, waits, command};

// Every call once.
inline constexpr std::array<const CallDescriptor*, 44> all{
    &authenticate_phase1, &authenticate_phase2, &dma_authenticate, &auth_encrypt, &recover_event,
    &place_order, &cancel_order, &modify_price, &modify_quantity, &batch_place_order, &batch_modify_quantity,
    &batch_modify_price, &batch_cancel_order, &order_result, &order_history, &stock_dealt_history,
    &stock_batch_order_list, &stock_batch_order_detail, &margin_loan_quota, &futopt_items, &inventory,
    &bank_remain, &unrealized_profit, &realized_profit, &query_settlements, &maintenance, &place_futopt_order,
    &cancel_futopt_order, &modify_futopt_price, &batch_place_futopt_order, &batch_modify_futopt_lot,
    &batch_modify_futopt_price, &futopt_batch_cancel_order, &futopt_order_result, &futopt_dealt_history,
    &futopt_batch_order_list, &futopt_batch_order_detail, &estimate_margin, &equity, &close_position_record,
    &single_position, &hybrid_position, &condition_set, &condition_get};

}  // namespace calls
}  // namespace sdk_core::vemar::types
