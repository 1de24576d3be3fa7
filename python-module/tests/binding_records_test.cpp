// The record classes that reach Python only as returned objects, checked from Python code in an
// embedded interpreter: this program wraps sample records into instances exactly as the trading
// calls will, and runs the check script named by its first argument with `sample(name)` and the
// order enum classes as globals. `sample` gives a fresh pair each time: the record as made here
// and the same record with every optional field absent. `result(message, data)` makes a call
// result as the trading calls do (a failure with the message, or a success with data when the
// message is None), and `borrow_counter(object[, value])` reads or sets an instance's borrow
// counter, so that the script can stage the conflicts that the system itself never creates;
// `sanitized` tells whether this program runs under the address sanitizer. The script fails by
// raising; the program then prints the traceback and exits with 1.

#include <cstddef>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/class_table.hpp"
#include "classes/account_records.hpp"
#include "classes/enums.hpp"
#include "classes/futopt_records.hpp"
#include "classes/stock_records.hpp"
#include "py_model.hpp"

namespace {

namespace vemar = sdk_core::vemar;
namespace record = vemar::record;
namespace stock = vemar::models::stock;
namespace futopt = vemar::models::futopt;
using namespace vemar::constants;
using vemar_lyx::binding::Ref;

// Takes the record by value and resets, in that copy, each direct member whose type is an
// optional. It does not descend, so a nested record kept in a non-optional member keeps its own
// optional fields.
template <class T>
T without_optionals(T value) {
    // for_each_field calls the lambda once per field descriptor type F. F::field.member is a
    // pointer to member, so value.*member names that member of the copy.
    record::for_each_field<T>([&]<class F>(F) {
        auto& member = value.*(F::field.member);
        // The test is made at compile time on the member's type with reference and const removed,
        // so reset is only instantiated for optional members.
        if constexpr (record::is_optional_v<std::remove_cvref_t<decltype(member)>>) member.reset();
    });
    return value;
}

// The record as given and the record without its optional fields, each in a new instance.
template <auto Make>
PyObject* sample_pair() {
    // Make is a function pointer fixed at compile time, and T is deduced from what it returns, so
    // this one template serves every entry of kSamples.
    const auto value = Make();
    using T = std::remove_cvref_t<decltype(value)>;
    // Each instance gets its own copy of the record. Ref::steal takes over the new reference that
    // new_instance returns, so both are released when this function returns.
    const Ref full = Ref::steal(vemar_lyx::binding::new_instance<T>(T(value)));
    const Ref bare = Ref::steal(vemar_lyx::binding::new_instance<T>(without_optionals(value)));
    // If either instance could not be made, nullptr goes back to Python as the call's failure, and
    // a Ref that was made is still released.
    if (!full || !bare) return nullptr;
    // PyTuple_Pack adds its own reference to each item, so once the Refs drop theirs, the tuple
    // holds the only references. It also returns nullptr on failure.
    return PyTuple_Pack(2, full.get(), bare.get());
}

// Publishes each enum's Python class under its binding name in globals, so the script can refer to
// the classes by name without imports.
template <class... Enums>
bool add_enum_classes(PyObject* globals) {
    // std::type_identity carries the type E into the generic lambda without needing a value of it.
    auto add = [&]<class E>(std::type_identity<E>) {
        PyTypeObject* type = vemar_lyx::binding::class_type<E>();
        // Copied into a std::string to get the NUL-terminated text that PyDict_SetItemString
        // needs.
        const std::string name(vemar_lyx::binding::PyClass<E>::name);
        // A missing class or a failed insertion gives false. PyDict_SetItemString adds its own
        // reference to the type.
        return type != nullptr && PyDict_SetItemString(globals, name.c_str(), reinterpret_cast<PyObject*>(type)) == 0;
    };
    // The && fold stops at the first enum that fails, so later classes are not added.
    return (add(std::type_identity<Enums>{}) && ...);
}

// Holds edge values: a negative zero before_price, a filled_qty of -1, a filled_money of
// 5'000'000'000 (above the 32-bit maximum of 2'147'483'647), a before_price of 1e16, and a
// user_def that mixes non-ASCII text with a double quote.
stock::OrderResult order_result() {
    stock::OrderDetail step{
        .function_type = 50,
        .modified_time = "10:20:31.000",
        .before_qty = 2000,
        .after_qty = 1000,
        .before_price = -0.0,
        .after_price = 66.0,
        .filled_money = 0.5,
        .status = 30,
        .err_msg = std::nullopt,
    };
    // The single detail step is copied into the details vector. Its err_msg is already absent,
    // even in the full sample.
    return stock::OrderResult{
        .function_type = 10,
        .date = "20240105",
        .seq_no = "00000000001",
        .branch_no = "6460",
        .account = "26",
        .order_no = "x0001",
        .asset_type = 0,
        .market = "TAIEX",
        .market_type = MarketType::IntradayOdd,
        .stock_no = "2881",
        .buy_sell = BSAction::Sell,
        .price_type = PriceType::Limit,
        .price = 66.0,
        .quantity = 2000,
        .time_in_force = TimeInForce::ROD,
        .order_type = OrderType::DayTrade,
        .is_pre_order = true,
        .status = 10,
        .after_price_type = PriceType::LimitUp,
        .after_price = 66.5,
        .unit = 1000,
        .after_qty = 2000,
        .filled_qty = -1,
        .filled_money = 5'000'000'000,
        .before_qty = 0,
        .before_price = 1e16,
        .user_def = "備註\"\u3000",
        .last_time = "10:20:30.123",
        .details = std::vector{step},
        .error_message = "錯誤",
    };
}

// Pairs a very small filled_price, 1e-5, with an ordinary filled_avg_price.
stock::FilledData filled_data() {
    return stock::FilledData{
        .date = "20240105",
        .branch_no = "6460",
        .account = "26",
        .order_no = "x0001",
        .stock_no = "2881",
        .buy_sell = BSAction::Buy,
        .order_type = OrderType::Margin,
        .seq_no = "00000000001",
        .filled_no = "00000000009",
        .filled_avg_price = 66.25,
        .filled_qty = 1000,
        .filled_price = 1e-5,
        .filled_time = "10:20:31.000",
        .user_def = "u",
    };
}

// Sets every leg-2 field and a lot of 3'000'000'000, beyond the 32-bit range. Its detail step has
// filled_money absent while both of its error texts are set.
futopt::FutOptOrderResult futopt_order_result() {
    futopt::FutOptOrderDetail step{
        .function_type = 20,
        .modified_time = "20:00:01.000",
        .before_lot = 3,
        .after_lot = 2,
        .before_price = 18050.0,
        .after_price = 18060.0,
        .filled_money = std::nullopt,
        .error_message = "失敗",
        .status = 20,
        .err_msg = "e",
    };
    return futopt::FutOptOrderResult{
        .function_type = 0,
        .date = "20240105",
        .seq_no = "00000000002",
        .branch_no = "F000000",
        .account = "1234567",
        .order_no = "y0002",
        .asset_type = 1,
        .market = "TAIMEX",
        .market_type = FutOptMarketType::FutureNight,
        .symbol = "TXF",
        .unit = 1,
        .currency = "TWD",
        .expiry_date = "202403",
        .strike_price = 18000.5,
        .call_put = CallPut::Call,
        .buy_sell = BSAction::Buy,
        .symbol_leg2 = "TXF2",
        .expiry_date_leg2 = "202404",
        .strike_price_leg2 = 18100.0,
        .call_put_leg2 = CallPut::Put,
        .buy_sell_leg2 = BSAction::Sell,
        .price_type = FutOptPriceType::RangeMarket,
        .price = 18050.0,
        .after_price = 18060.0,
        .lot = 3'000'000'000,
        .after_lot = 2,
        .time_in_force = TimeInForce::IOC,
        .order_type = FutOptOrderType::FdayTrade,
        .status = 10,
        .is_pre_order = false,
        .after_price_type = FutOptPriceType::Market,
        .filled_lot = 1,
        .filled_money = 36100.5,
        .before_lot = 3,
        .before_price = 18040.25,
        .user_def = "u2",
        .last_time = "20:00:00.000",
        .details = std::vector{step},
        .error_message = "錯",
    };
}

// The filled_price of 1e16 is as large as the stock sample's before_price.
futopt::FutOptFilledData futopt_filled_data() {
    return futopt::FutOptFilledData{
        .date = "20240105",
        .branch_no = "F000000",
        .account = "1234567",
        .order_no = "y0002",
        .symbol = "TXO",
        .buy_sell = BSAction::Sell,
        .order_type = FutOptOrderType::Close,
        .seq_no = "00000000002",
        .user_def = "u2",
        .filled_no = "00000000010",
        .filled_avg_price = 100.0,
        .filled_lot = 2,
        .filled_price = 1e16,
        .filled_time = "20:00:02.000",
        .expiry_date = "202403",
        .strike_price = 18000.0,
        .call_put = CallPut::Put,
        .symbol_leg2 = "TXO2",
        .expiry_date_leg2 = "202404",
        .strike_price_leg2 = 18100.5,
        .call_put_leg2 = CallPut::Call,
        .buy_sell_leg2 = BSAction::Buy,
    };
}

// Positional initialisation binds the values to members in their declared order, so a change in
// member order changes which value lands where. The price is given as text.
stock::ModifyPrice modify_price() {
    return {"00000000001", "x0001", "20240105", "1", PriceType::Limit, "2881", "66.5", PriceType::Limit};
}

stock::ModifyQuantity modify_quantity() {
    return {"00000000001", "x0001", "20240105", "1", MarketType::Odd, "2881", 500};
}

stock::BatchResult batch_result() { return {15, "20240105", "6460", "26", "B0001"}; }

futopt::FutOptModifyPrice futopt_modify_price() {
    // The price text is written in exponent form.
    return {"00000000002", "y0002", "20240105", "1", FutOptMarketType::Option, FutOptPriceType::Limit,
            "TXO", "1e3", FutOptPriceType::Limit};
}

futopt::FutOptModifyLot futopt_modify_lot() {
    // Its second value is an empty text.
    return {"00000000002", "", "20240105", "1", FutOptMarketType::Future, "TXF", 1};
}

vemar::models::auth::AccountRes account_res() { return {"6460", "26"}; }

vemar::models::Recover recover() { return {"6460", "26", "stock", "order", 3}; }

// The name holds a double quote between non-ASCII characters.
vemar_lyx::py_model::Account account() { return {"王\"小明", "6460", "26", "stock"}; }

// One entry of the table that sample() searches: the name the script passes, and the function that
// builds a fresh pair.
struct Sample {
    std::string_view name;
    PyObject* (*make)();
};

// Each sample_pair<&f> instantiation is a distinct plain function, so its address fits
// Sample::make and the table can be constexpr.
constexpr Sample kSamples[] = {
    {"OrderResult", &sample_pair<&order_result>},
    {"FilledData", &sample_pair<&filled_data>},
    {"ModifyPrice", &sample_pair<&modify_price>},
    {"ModifyQuantity", &sample_pair<&modify_quantity>},
    {"BatchResult", &sample_pair<&batch_result>},
    {"FutOptOrderResult", &sample_pair<&futopt_order_result>},
    {"FutOptFilledData", &sample_pair<&futopt_filled_data>},
    {"FutOptModifyPrice", &sample_pair<&futopt_modify_price>},
    {"FutOptModifyLot", &sample_pair<&futopt_modify_lot>},
    {"AccountRes", &sample_pair<&account_res>},
    {"Recover", &sample_pair<&recover>},
    {"Account", &sample_pair<&account>},
};

// sample(name) -> (object, object without optional values), new on every call.
PyObject* sample(PyObject*, PyObject* name) {
    // PyUnicode_AsUTF8AndSize fails with a Python error set for a non-str argument, and returning
    // nullptr passes that error on.
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &size);
    if (text == nullptr) return nullptr;
    // The length comes from size rather than from a NUL search, so a name with an embedded NUL
    // cannot match an entry by its prefix.
    const std::string_view wanted(text, static_cast<std::size_t>(size));
    // A linear search over the twelve entries. The matching builder runs anew on each call, so
    // repeated calls never share instances.
    for (const Sample& s : kSamples) {
        if (s.name == wanted) return s.make();
    }
    // %U formats the str object itself into the KeyError message.
    PyErr_Format(PyExc_KeyError, "no sample %U", name);
    return nullptr;
}

// METH_O hands the single argument straight over as name. The definition has static storage
// because the function objects made from it in run keep pointing at it.
PyMethodDef kSampleDef = {"sample", sample, METH_O, nullptr};

// Under the address sanitizer freed memory stays in quarantine, so the process size cannot show
// a leak there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Both arguments are required. For example, result(None, [1]) gives a success holding the list,
// while result('bad', [1]) gives a failure with the text bad and ignores data.
PyObject* result(PyObject*, PyObject* args) {
    PyObject* message = nullptr;
    PyObject* data = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &message, &data)) return nullptr;
    using vemar_lyx::py_model::CustomReturn;
    // data is borrowed from the argument tuple, so it is wrapped with Ref::borrow rather than
    // stolen.
    if (message == Py_None) return vemar_lyx::binding::new_instance(CustomReturn::success(Ref::borrow(data)));
    std::string text;
    // take_text fails when the message cannot be turned into text, and nullptr passes that failure
    // on.
    if (!vemar_lyx::binding::take_text(message, text)) return nullptr;
    return vemar_lyx::binding::new_instance(CustomReturn::failure(std::move(text)));
}

PyMethodDef kResultDef = {"result", result, METH_VARARGS, nullptr};

// Reads the borrow field of the object's header, setting it first when a second argument is given,
// and returns the value after any change. For example, borrow_counter(x, 2) returns 2 and leaves
// the counter at 2.
PyObject* borrow_counter(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    PyObject* value = nullptr;
    // The | makes value optional, and it stays nullptr when omitted.
    if (!PyArg_ParseTuple(args, "O|O", &object, &value)) return nullptr;
    auto& counter = vemar_lyx::binding::header_of(object).borrow;
    if (value != nullptr) {
        const long long wanted = PyLong_AsLongLong(value);
        // PyLong_AsLongLong returns -1 both for the value -1 and on error, so PyErr_Occurred tells
        // the two apart. A real -1 is stored.
        if (wanted == -1 && PyErr_Occurred()) return nullptr;
        counter = wanted;
    }
    return PyLong_FromLongLong(counter);
}

PyMethodDef kBorrowCounterDef = {"borrow_counter", borrow_counter, METH_VARARGS, nullptr};

// Returns false after printing the reason for any failure. All the Refs here are released when it
// returns, which is before main finalises the interpreter.
bool run(const std::string& path) {
    // Opened in binary mode so the script's bytes reach the compiler unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << '\n';
        return false;
    }
    std::ostringstream source;
    // Copies the whole file through its stream buffer in one step.
    source << file.rdbuf();

    // A fresh dictionary serves as both the globals and the locals of the script, holding only the
    // names set below.
    const Ref globals = Ref::steal(PyDict_New());
    const Ref builtins = Ref::steal(PyImport_ImportModule("builtins"));
    const Ref make_sample = Ref::steal(PyCFunction_New(&kSampleDef, nullptr));
    const Ref make_result = Ref::steal(PyCFunction_New(&kResultDef, nullptr));
    const Ref counter = Ref::steal(PyCFunction_New(&kBorrowCounterDef, nullptr));
    const Ref sanitized = Ref::steal(PyBool_FromLong(kSanitized ? 1 : 0));
    // The chain stops at the first failure. PyDict_SetItemString does not steal, so each Ref keeps
    // and later drops its own reference.
    if (!globals || !builtins || !make_sample || !make_result || !counter || !sanitized ||
        PyDict_SetItemString(globals.get(), "sanitized", sanitized.get()) < 0 ||
        PyDict_SetItemString(globals.get(), "result", make_result.get()) < 0 ||
        PyDict_SetItemString(globals.get(), "borrow_counter", counter.get()) < 0 ||
        PyDict_SetItemString(globals.get(), "__builtins__", builtins.get()) < 0 ||
        PyDict_SetItemString(globals.get(), "sample", make_sample.get()) < 0 ||
        !add_enum_classes<BSAction, CallPut, MarketType, FutOptMarketType, PriceType, FutOptPriceType, OrderType,
                          FutOptOrderType, TimeInForce>(globals.get())) {
        // PyErr_Print writes the pending Python error, with its traceback, to stderr and clears
        // it.
        PyErr_Print();
        return false;
    }
    // Py_file_input compiles the text as a module, and path becomes the file name shown in
    // tracebacks.
    const Ref code = Ref::steal(Py_CompileString(source.str().c_str(), path.c_str(), Py_file_input));
    // The evaluation result is stolen and dropped at once. Only whether it is null matters, and
    // null means the script raised.
    if (!code || !Ref::steal(PyEval_EvalCode(code.get(), globals.get(), globals.get()))) {
        PyErr_Print();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 marks wrong usage, kept apart from 1 for a failed check.
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " CHECK_SCRIPT\n";
        return 2;
    }
    Py_Initialize();
    const bool passed = run(argv[1]);
    // Finalisation runs even after a failed script. A negative result, which reports a failure
    // while flushing buffered data, makes the exit code 1 whatever the script did.
    if (Py_FinalizeEx() < 0) return 1;
    return passed ? 0 : 1;
}
