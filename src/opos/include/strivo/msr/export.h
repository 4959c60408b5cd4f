// Which declarations the reader library makes visible to programs.
//
// The library is built with hidden visibility: nothing leaves it unless it is
// marked here. Two marks, two promises:
//
// - STRIVO_MSR_API: the public interface (strivo/msr/reader.h,
//   strivo/msr/simulated.h). Its symbols carry the version node STRIVO_MSR_1;
//   they keep their meaning and binary layout for as long as the SONAME
//   libstrivo-msr.so.1 stands. A change that breaks them bumps the SONAME.
// - STRIVO_MSR_PRIVATE_API: the pieces that the Strivo console and its tools,
//   built from the same source tree as the library, use beyond the public
//   interface (the automation layer, the registry store, the control's class
//   registration, device entries, the simulated reader's window hook). They
//   carry the version node STRIVO_MSR_PRIVATE, their headers are not
//   installed, and they may change in any release.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define STRIVO_MSR_API __attribute__((visibility("default")))
#else
#define STRIVO_MSR_API
#endif

#define STRIVO_MSR_PRIVATE_API STRIVO_MSR_API
