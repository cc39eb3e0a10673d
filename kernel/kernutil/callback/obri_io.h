#pragma once
// Text input and output and program exit, offered first to the application's callbacks.

#include <stdarg.h>
#include <stdio.h>

int obri_getc(FILE *fp);
int obri_getchar();
int obri_ungetc(int c, FILE *fp);
int obri_feof(FILE *fp);
int obri_ferror(FILE *fp);
void obri_clearerr(FILE *fp);

int obri_printf(char const *fmt, ...) __attribute__((format(printf, 1, 2)));
int obri_fprintf(FILE *fp, char const *fmt, ...) __attribute__((format(printf, 2, 3)));
int obri_vfprintf(FILE *fp, char const *fmt, va_list args);
int obri_putc(int c, FILE *fp);
int obri_putchar(int c);
int obri_fwrite(void const *data, int size, int count, FILE *fp);
int obri_fflush(FILE *fp);

void obri_exit(int status);
