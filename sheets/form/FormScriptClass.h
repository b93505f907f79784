// The sheet as sheet scripts see it: the class of the RVForm object (Link,
// SetControlProperty, GetControlProperty, SetRequired).  Its methods reach
// the controls through the sheet the object stands for and the fields
// through the calculator's host, so a calculator whose host has no fields
// (a report run) finds none.
#pragma once

namespace rv {

class TRVInternalCalculator;

// Registers the class named kFormClass on the calculator's engine; a
// calculator whose host binds a TRVForm as RVForm needs it before it
// compiles.
void RegisterFormScriptClass(TRVInternalCalculator& calculator);

}  // namespace rv
