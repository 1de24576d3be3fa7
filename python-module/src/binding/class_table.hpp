#pragma once

// Python classes are tables. A class is one specialisation of PyClass<T>, where T is the value its
// instances hold; the generic builder, argument binder, converters, getters, setters and printer
// do the rest. Include this header, then state only what differs from the defaults of the base
// (class_spec.hpp):
//
//   template <>
//   struct PyClass<models::stock::OrderResult> : RecordClass {
//       static constexpr const char* name = "OrderResult";      // Python name; full name "builtins.OrderResult"
//       static constexpr bool printed = true;                    // repr() == str() == the record's multi-line form
//       static constexpr bool settable = true;                   // every attribute assignable
//       static constexpr Attribute attributes[] = {              // in class order; each names a field
//           {"function_type"},                                   //   of the record table, doc ""
//           {"date", "日期 v"},
//           /* ... */
//       };
//   };
//
// Items and their defaults:
//   name                 required; the class's Python name
//   doc                  "" (no documentation: __doc__ None)
//   signature            "" (no constructor); "(a, b, c=None)" with a constructor, which also begins
//                        the class documentation and is where the binder takes its parameter names
//   constructor          no_constructor (calling the class raises TypeError "No constructor
//                        defined"); `from_fields` stores each parameter into the record field of the
//                        same name; `&fn` calls fn(converted parameters...) for the value (or a
//                        std::optional of it, nullopt meaning a Python error is set)
//   attributes           none; {name, doc} reads the record field `name` (getter by the field's
//                        type), {name, doc, computed<&fn>} returns fn(value)
//   settable             false; true gives every field attribute a setter (conversion, then an
//                        exclusive borrow; deletion raises AttributeError "can't delete attribute")
//   printed              false; true prints the record's multi-line form for repr() and str()
//   repr, str            nullptr; a TextForm<T> (std::string (*)(const T&)) for a printed form of
//                        the class's own; str() falls back to repr()
//   methods              none; method<&fn, "name($self, a, b=None)">("description") with
//                        fn(Value&, A a, B b), static_method<&fn, "name()">() (see call.hpp)
//   subclassable         false
//
// Enum classes need no table: every enum with a name table (constants/enum_table.hpp) is one.
// A class comes into being on its first use (`class_type<T>()`): registration at import, the first
// instance (`new_instance<T>`, `to_python`), or the first argument taken as T (`take<T>`).

#include "binding/call.hpp"
#include "binding/class_spec.hpp"
#include "binding/convert.hpp"
#include "binding/describe.hpp"
#include "binding/object.hpp"
