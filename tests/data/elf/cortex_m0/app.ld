/* MSPM0G3507: 128 KiB of main flash at 0, 32 KiB of SRAM, NONMAIN at 0x41C00000.
 * Output sections follow each other without gaps, so the loadable segments
 * hold exactly the bytes that objcopy writes for their sections. */
MEMORY
{
  FLASH (rx)  : ORIGIN = 0x00000000, LENGTH = 128K
  SRAM (rwx)  : ORIGIN = 0x20200000, LENGTH = 32K
  NONMAIN (r) : ORIGIN = 0x41C00000, LENGTH = 512
}

ENTRY(Reset_Handler)

SECTIONS
{
  .vectors : { KEEP(*(.vectors)) } > FLASH
  .text : ALIGN(4) { *(.text*) *(.rodata*) . = ALIGN(4); } > FLASH
  .data : ALIGN(4) { _data_start = .; *(.data*) . = ALIGN(4); _data_end = .; } > SRAM AT > FLASH
  _data_load = LOADADDR(.data);
  .bss (NOLOAD) : ALIGN(4) { _bss_start = .; *(.bss*) *(COMMON) . = ALIGN(4); _bss_end = .; } > SRAM
  _stack_top = ORIGIN(SRAM) + LENGTH(SRAM);
  .nonmain : { KEEP(*(.nonmain)) } > NONMAIN
  /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
