/*
 * Builds the printed form of a record into `out_`. `record` walks a `PrintPlan`, calling each
 * field's print function, which calls back into the primitive writers here. `multiline_` and
 * `depth_` set the layout, and `style_` holds the optional style of the record being printed,
 * saved and restored around each nested record.
 */
#include "vemar/record/print.hpp"

#include "vemar/record/text_form.hpp"

namespace sdk_core::vemar::record::detail {

// Four spaces per nesting level.
void Printer::indent() { out_.append(depth_ * 4, ' '); }

void Printer::record(const PrintPlan& plan, const void* value) {
    out_ += plan.name;
    // A record with no fields prints as its bare name, without braces.
    if (plan.field_count == 0) return;
    const Optionals outer = style_;
    // A forced style from `PrintOptions` overrides each record's own style.
    style_ = forced_.value_or(plan.optionals);
    if (multiline_) {
        out_ += " {\n";
        ++depth_;
        for (std::size_t i = 0; i < plan.field_count; ++i) {
            indent();
            out_ += plan.fields[i].name;
            out_ += ": ";
            plan.fields[i].print(*this, value);
            out_ += ",\n";
        }
        --depth_;
        indent();
        out_ += '}';
    } else {
        out_ += " { ";
        for (std::size_t i = 0; i < plan.field_count; ++i) {
            if (i != 0) out_ += ", ";
            out_ += plan.fields[i].name;
            out_ += ": ";
            multiline_ = plan.fields[i].multiline;
            plan.fields[i].print(*this, value);
            multiline_ = false;
        }
        out_ += " }";
    }
    style_ = outer;
}

// Used for optional records shown bare: the record is forced onto one line and the caller's mode
// is restored.
void Printer::record_oneline(const PrintPlan& plan, const void* value) {
    const bool outer = multiline_;
    multiline_ = false;
    record(plan, value);
    multiline_ = outer;
}

void Printer::text(std::string_view value) { append_quoted(out_, value); }

void Printer::integer(std::int64_t value) { out_ += std::to_string(value); }

void Printer::float_debug(double value) { append_float_debug(out_, value); }

void Printer::float_plain(double value) { append_float_plain(out_, value); }

void Printer::word(std::string_view value) { out_ += value; }

void Printer::open_some() {
    out_ += "Some(";
    // In multi-line mode the value starts on the next line, one level deeper.
    if (multiline_) {
        out_ += '\n';
        ++depth_;
        indent();
    }
}

void Printer::close_some() {
    if (multiline_) {
        out_ += ",\n";
        --depth_;
        indent();
    }
    out_ += ')';
}

void Printer::open_list(bool empty) {
    out_ += '[';
    // An empty list prints "[]" even in multi-line mode, since no line break or depth is added.
    if (multiline_ && !empty) {
        out_ += '\n';
        ++depth_;
    }
}

void Printer::open_element(bool first) {
    if (multiline_) {
        indent();
    } else if (!first) {
        out_ += ", ";
    }
}

void Printer::close_element() {
    if (multiline_) out_ += ",\n";
}

void Printer::close_list(bool empty) {
    if (multiline_ && !empty) {
        --depth_;
        indent();
    }
    out_ += ']';
}

// Each print starts from depth zero with the bare style until the top record sets its own.
std::string print(const PrintPlan& plan, const void* record, bool multiline, const PrintOptions& options) {
    Printer printer(multiline, options.optionals);
    printer.record(plan, record);
    return printer.take();
}

}  // namespace sdk_core::vemar::record::detail
