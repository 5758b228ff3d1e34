/* A small Cortex-M0+ program for an MSPM0G3507, built by the ELF tests with
 * arm-none-eabi-gcc: a vector table and code in main flash, constants,
 * initialised data copied to SRAM at start-up, zeroed data, and a NONMAIN
 * configuration section. */
#include <stdint.h>

extern uint32_t _data_load[], _data_start[], _data_end[], _bss_start[], _bss_end[], _stack_top[];

static const uint16_t kTable[64] = {
    0x0001, 0x0203, 0x0405, 0x0607, 0x0809, 0x0A0B, 0x0C0D, 0x0E0F, 0x1011, 0x1213, 0x1415,
    0x1617, 0x1819, 0x1A1B, 0x1C1D, 0x1E1F, 0xA5A5, 0x5A5A, 0xC3C3, 0x3C3C, 0xF00F, 0x0FF0,
};

uint32_t counter = 0x12345678u;
uint32_t samples[8] = {1, 2, 3, 5, 8, 13, 21, 34};
uint32_t zeroed[32];

int main(void) {
  uint32_t sum = 0;
  for (;;) {
    for (unsigned i = 0; i < 64; ++i) sum += kTable[i] ^ samples[i & 7];
    zeroed[sum & 31] = sum;
    counter += sum;
  }
}

void Reset_Handler(void) {
  for (uint32_t *from = _data_load, *to = _data_start; to < _data_end;) *to++ = *from++;
  for (uint32_t* to = _bss_start; to < _bss_end;) *to++ = 0;
  main();
}

void Default_Handler(void) {
  for (;;) {
  }
}

__attribute__((section(".vectors"), used)) void (*const kVectors[48])(void) = {
    (void (*)(void))_stack_top, Reset_Handler, [2 ... 47] = Default_Handler};

/* The boot configuration and bootloader configuration records, with debug
 * access, the SWD port, the bootloader, mass erase and factory reset
 * enabled; the loader repairs their CRC fields. */
__attribute__((section(".nonmain"), used)) const uint32_t kNonmain[128] = {
    [0 ... 127] = 0x5A5A5A5Au, [0] = 0x00000001u, [1] = 0xAABBAABBu,
    [7] = 0xAABB5A5Au,         [8] = 0xAABBAABBu, [64] = 0x00000001u};
