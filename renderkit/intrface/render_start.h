#pragma once
// The use-counted start and stop of renderkit.

// The first start starts the kernel and fills the shader tables; every call answers the start
// result, which one failure keeps at 0 for good.
int initialize_rendering();
// 0 when not started; the last stop stops the kernel.
int terminate_rendering();

// Test hooks: replace the kernel's start and stop; null restores the real ones.
void set_rendering_dependencies(int (*kernel_start)(), int (*kernel_stop)());
