/* Preloaded into the real kelmiraput by bench/show-fps.sh: times the first
 * window, the first presented frame and every buffer swap after it, and
 * writes the figures (with the process's peak resident memory) to $SWAPCLOCK_OUT (or standard error) at exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
typedef struct GLFWwindow GLFWwindow;
typedef struct GLFWmonitor GLFWmonitor;
static double t_load, t_window = -1, t_first = -1, t_last;
static long frames;
static double now(void){struct timespec ts;clock_gettime(CLOCK_MONOTONIC,&ts);return ts.tv_sec+ts.tv_nsec*1e-9;}
__attribute__((constructor)) static void loaded(void){t_load=now();}
GLFWwindow* glfwCreateWindow(int w,int h,const char* t,GLFWmonitor* m,GLFWwindow* s){
  static GLFWwindow*(*real)(int,int,const char*,GLFWmonitor*,GLFWwindow*);
  if(!real) real=dlsym(RTLD_NEXT,"glfwCreateWindow");
  GLFWwindow* r=real(w,h,t,m,s); if(t_window<0) t_window=now(); return r;}
void glfwSwapBuffers(GLFWwindow* w){
  static void(*real)(GLFWwindow*); if(!real) real=dlsym(RTLD_NEXT,"glfwSwapBuffers");
  real(w); t_last=now(); if(t_first<0) t_first=t_last; frames++;}
__attribute__((destructor)) static void done(void){
  const char* out=getenv("SWAPCLOCK_OUT"); FILE* f=out?fopen(out,"w"):stderr; if(!f) return;
  char line[256]; long hwm_kb = 0; FILE* st = fopen("/proc/self/status","r");
  if(st){ while(fgets(line,sizeof line,st)) if(sscanf(line,"VmHWM: %ld kB",&hwm_kb)==1) break; fclose(st); }
  fprintf(f,"peak_rss_mb %.1f\n", hwm_kb/1024.0);
  fprintf(f,"window_to_first_frame_s %.3f\nfirst_frame_s %.3f\nframes %ld\nfps %.2f\n", t_first-t_window, t_first-t_load, frames, frames>1?(frames-1)/(t_last-t_first):0.0);
  if(out) fclose(f);}
