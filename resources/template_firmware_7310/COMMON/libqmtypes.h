/* Fixed-width types and the memory and calling-convention keywords of the firmware.
 *
 * __code      constant in program memory
 * __xdata     variable or pointer target in external data memory
 * __reentrantb, __reentrant
 *             written before and after a function head: the function keeps its
 *             parameters and locals on a stack, so it may be called from interrupts
 *
 * SDCC knows __code, __xdata and __reentrant itself; IAR writes its calling convention
 * before the function; a host compiler (tests) ignores all of them. */
#ifndef LIBQMTYPES_H
#define LIBQMTYPES_H

#include <stdint.h>

#if defined SDCC
#define __reentrantb
#elif defined __ICC8051__
#define __reentrantb __xdata_reentrant
#define __reentrant
#else
#define __code
#define __xdata
#define __reentrantb
#define __reentrant
#endif

#endif /* LIBQMTYPES_H */
