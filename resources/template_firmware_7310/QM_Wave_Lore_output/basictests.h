#define USE_LCD
//#define USE_DBGLINK
//#define USE_COM0
//#define DEBUGMSG
//#define MCU_SLEEP
#define BASICTESTS 0
#define BASICTESTS_TXPATTERN 0x55555555
#define BERDIGITS 4
