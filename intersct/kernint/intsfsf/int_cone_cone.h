#pragma once
void int_cone_cone_anchor();
