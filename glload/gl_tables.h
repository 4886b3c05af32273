// The loader's tables: every version set, tracked extension and entry point,
// written once here and expanded wherever a declaration, a definition or a
// loop over them is needed, so the lists cannot drift apart.
//
// Names are registry names (gl.xml, wgl.xml). Each set and extension has an
// entry-point list macro named GLLOAD_<name>_ENTRY_POINTS listing
// FN(function-pointer type, entry point); the types come from GL/glext.h (and
// glload/wgl_types.h), so the compiler checks every name against its type.
//
// The names are also macros in GL/gl.h and GL/glext.h (GL_VERSION_1_2 is 1):
// a macro receiving a name must use it only with # or ##, which keep it
// unexpanded, and never hand it on to another macro.
#pragma once

// Core and compatibility sets in load order: SET(name, major, minor). A set
// applies to a context whose version is at least major.minor. The
// framebuffer, vertex-array and map-buffer-range functions of 3.0 are loaded
// only through their ARB extensions.
#define GLLOAD_VERSION_SETS(SET)     \
    SET(GL_VERSION_1_2, 1, 2)        \
    SET(GL_VERSION_1_2_compat, 1, 2) \
    SET(GL_VERSION_1_3, 1, 3)        \
    SET(GL_VERSION_1_3_compat, 1, 3) \
    SET(GL_VERSION_1_4, 1, 4)        \
    SET(GL_VERSION_1_4_compat, 1, 4) \
    SET(GL_VERSION_1_5, 1, 5)        \
    SET(GL_VERSION_1_5_compat, 1, 5) \
    SET(GL_VERSION_2_0, 2, 0)        \
    SET(GL_VERSION_2_0_compat, 2, 0) \
    SET(GL_VERSION_2_1, 2, 1)        \
    SET(GL_VERSION_3_0, 3, 0)        \
    SET(GL_VERSION_3_1, 3, 1)        \
    SET(GL_VERSION_3_2, 3, 2)        \
    SET(GL_VERSION_3_3, 3, 3)        \
    SET(GL_VERSION_4_0, 4, 0)        \
    SET(GL_VERSION_4_1, 4, 1)        \
    SET(GL_VERSION_4_2, 4, 2)

// Six entries, so the record's count is 6. glBlendColor and glBlendEquation belonged to the
// optional imaging subset before GL 1.4, so on a 1.2 or 1.3 context their slots can be null
// although the flag is set.
#define GLLOAD_GL_VERSION_1_2_ENTRY_POINTS(FN)          \
    FN(PFNGLBLENDCOLORPROC, glBlendColor)               \
    FN(PFNGLBLENDEQUATIONPROC, glBlendEquation)         \
    FN(PFNGLDRAWRANGEELEMENTSPROC, glDrawRangeElements) \
    FN(PFNGLTEXIMAGE3DPROC, glTexImage3D)               \
    FN(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)         \
    FN(PFNGLCOPYTEXSUBIMAGE3DPROC, glCopyTexSubImage3D)

// The optional imaging subset: color tables, convolution, histogram and minmax. Drivers announce
// it as GL_ARB_imaging, which is not tracked here, so has_GL_VERSION_1_2_compat tells the
// context's version and not whether these calls work. Check the slots, and the extension list
// where it matters.
#define GLLOAD_GL_VERSION_1_2_compat_ENTRY_POINTS(FN)                   \
    FN(PFNGLCOLORTABLEPROC, glColorTable)                               \
    FN(PFNGLCOLORTABLEPARAMETERFVPROC, glColorTableParameterfv)         \
    FN(PFNGLCOLORTABLEPARAMETERIVPROC, glColorTableParameteriv)         \
    FN(PFNGLCOPYCOLORTABLEPROC, glCopyColorTable)                       \
    FN(PFNGLGETCOLORTABLEPROC, glGetColorTable)                         \
    FN(PFNGLGETCOLORTABLEPARAMETERFVPROC, glGetColorTableParameterfv)   \
    FN(PFNGLGETCOLORTABLEPARAMETERIVPROC, glGetColorTableParameteriv)   \
    FN(PFNGLCOLORSUBTABLEPROC, glColorSubTable)                         \
    FN(PFNGLCOPYCOLORSUBTABLEPROC, glCopyColorSubTable)                 \
    FN(PFNGLCONVOLUTIONFILTER1DPROC, glConvolutionFilter1D)             \
    FN(PFNGLCONVOLUTIONFILTER2DPROC, glConvolutionFilter2D)             \
    FN(PFNGLCONVOLUTIONPARAMETERFPROC, glConvolutionParameterf)         \
    FN(PFNGLCONVOLUTIONPARAMETERFVPROC, glConvolutionParameterfv)       \
    FN(PFNGLCONVOLUTIONPARAMETERIPROC, glConvolutionParameteri)         \
    FN(PFNGLCONVOLUTIONPARAMETERIVPROC, glConvolutionParameteriv)       \
    FN(PFNGLCOPYCONVOLUTIONFILTER1DPROC, glCopyConvolutionFilter1D)     \
    FN(PFNGLCOPYCONVOLUTIONFILTER2DPROC, glCopyConvolutionFilter2D)     \
    FN(PFNGLGETCONVOLUTIONFILTERPROC, glGetConvolutionFilter)           \
    FN(PFNGLGETCONVOLUTIONPARAMETERFVPROC, glGetConvolutionParameterfv) \
    FN(PFNGLGETCONVOLUTIONPARAMETERIVPROC, glGetConvolutionParameteriv) \
    FN(PFNGLGETSEPARABLEFILTERPROC, glGetSeparableFilter)               \
    FN(PFNGLSEPARABLEFILTER2DPROC, glSeparableFilter2D)                 \
    FN(PFNGLGETHISTOGRAMPROC, glGetHistogram)                           \
    FN(PFNGLGETHISTOGRAMPARAMETERFVPROC, glGetHistogramParameterfv)     \
    FN(PFNGLGETHISTOGRAMPARAMETERIVPROC, glGetHistogramParameteriv)     \
    FN(PFNGLGETMINMAXPROC, glGetMinmax)                                 \
    FN(PFNGLGETMINMAXPARAMETERFVPROC, glGetMinmaxParameterfv)           \
    FN(PFNGLGETMINMAXPARAMETERIVPROC, glGetMinmaxParameteriv)           \
    FN(PFNGLHISTOGRAMPROC, glHistogram)                                 \
    FN(PFNGLMINMAXPROC, glMinmax)                                       \
    FN(PFNGLRESETHISTOGRAMPROC, glResetHistogram)                       \
    FN(PFNGLRESETMINMAXPROC, glResetMinmax)

// Texture unit selection, multisample coverage and compressed texture uploads. The compressed
// formats come from separate extensions such as GL_EXT_texture_compression_s3tc, whose own lists
// are empty because they reuse these slots.
#define GLLOAD_GL_VERSION_1_3_ENTRY_POINTS(FN)                      \
    FN(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    FN(PFNGLSAMPLECOVERAGEPROC, glSampleCoverage)                   \
    FN(PFNGLCOMPRESSEDTEXIMAGE3DPROC, glCompressedTexImage3D)       \
    FN(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)       \
    FN(PFNGLCOMPRESSEDTEXIMAGE1DPROC, glCompressedTexImage1D)       \
    FN(PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, glCompressedTexSubImage3D) \
    FN(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D) \
    FN(PFNGLCOMPRESSEDTEXSUBIMAGE1DPROC, glCompressedTexSubImage1D) \
    FN(PFNGLGETCOMPRESSEDTEXIMAGEPROC, glGetCompressedTexImage)

// Fixed-function companions of the 1.3 set. In each glMultiTexCoord name the digit is the number
// of components, the letters give the type and a final v means a pointer: glMultiTexCoord2fv reads
// two floats. The set is chosen by version alone, so a core profile context sets its flag too.
#define GLLOAD_GL_VERSION_1_3_compat_ENTRY_POINTS(FN)         \
    FN(PFNGLCLIENTACTIVETEXTUREPROC, glClientActiveTexture)   \
    FN(PFNGLMULTITEXCOORD1DPROC, glMultiTexCoord1d)           \
    FN(PFNGLMULTITEXCOORD1DVPROC, glMultiTexCoord1dv)         \
    FN(PFNGLMULTITEXCOORD1FPROC, glMultiTexCoord1f)           \
    FN(PFNGLMULTITEXCOORD1FVPROC, glMultiTexCoord1fv)         \
    FN(PFNGLMULTITEXCOORD1IPROC, glMultiTexCoord1i)           \
    FN(PFNGLMULTITEXCOORD1IVPROC, glMultiTexCoord1iv)         \
    FN(PFNGLMULTITEXCOORD1SPROC, glMultiTexCoord1s)           \
    FN(PFNGLMULTITEXCOORD1SVPROC, glMultiTexCoord1sv)         \
    FN(PFNGLMULTITEXCOORD2DPROC, glMultiTexCoord2d)           \
    FN(PFNGLMULTITEXCOORD2DVPROC, glMultiTexCoord2dv)         \
    FN(PFNGLMULTITEXCOORD2FPROC, glMultiTexCoord2f)           \
    FN(PFNGLMULTITEXCOORD2FVPROC, glMultiTexCoord2fv)         \
    FN(PFNGLMULTITEXCOORD2IPROC, glMultiTexCoord2i)           \
    FN(PFNGLMULTITEXCOORD2IVPROC, glMultiTexCoord2iv)         \
    FN(PFNGLMULTITEXCOORD2SPROC, glMultiTexCoord2s)           \
    FN(PFNGLMULTITEXCOORD2SVPROC, glMultiTexCoord2sv)         \
    FN(PFNGLMULTITEXCOORD3DPROC, glMultiTexCoord3d)           \
    FN(PFNGLMULTITEXCOORD3DVPROC, glMultiTexCoord3dv)         \
    FN(PFNGLMULTITEXCOORD3FPROC, glMultiTexCoord3f)           \
    FN(PFNGLMULTITEXCOORD3FVPROC, glMultiTexCoord3fv)         \
    FN(PFNGLMULTITEXCOORD3IPROC, glMultiTexCoord3i)           \
    FN(PFNGLMULTITEXCOORD3IVPROC, glMultiTexCoord3iv)         \
    FN(PFNGLMULTITEXCOORD3SPROC, glMultiTexCoord3s)           \
    FN(PFNGLMULTITEXCOORD3SVPROC, glMultiTexCoord3sv)         \
    FN(PFNGLMULTITEXCOORD4DPROC, glMultiTexCoord4d)           \
    FN(PFNGLMULTITEXCOORD4DVPROC, glMultiTexCoord4dv)         \
    FN(PFNGLMULTITEXCOORD4FPROC, glMultiTexCoord4f)           \
    FN(PFNGLMULTITEXCOORD4FVPROC, glMultiTexCoord4fv)         \
    FN(PFNGLMULTITEXCOORD4IPROC, glMultiTexCoord4i)           \
    FN(PFNGLMULTITEXCOORD4IVPROC, glMultiTexCoord4iv)         \
    FN(PFNGLMULTITEXCOORD4SPROC, glMultiTexCoord4s)           \
    FN(PFNGLMULTITEXCOORD4SVPROC, glMultiTexCoord4sv)         \
    FN(PFNGLLOADTRANSPOSEMATRIXFPROC, glLoadTransposeMatrixf) \
    FN(PFNGLLOADTRANSPOSEMATRIXDPROC, glLoadTransposeMatrixd) \
    FN(PFNGLMULTTRANSPOSEMATRIXFPROC, glMultTransposeMatrixf) \
    FN(PFNGLMULTTRANSPOSEMATRIXDPROC, glMultTransposeMatrixd)

// Separate color and alpha blend factors, batched draws and point parameters. glBlendFuncSeparate
// applies to all draw buffers at once; the per-buffer form, glBlendFuncSeparatei, is another slot
// that comes with the 4.0 set.
#define GLLOAD_GL_VERSION_1_4_ENTRY_POINTS(FN)          \
    FN(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) \
    FN(PFNGLMULTIDRAWARRAYSPROC, glMultiDrawArrays)     \
    FN(PFNGLMULTIDRAWELEMENTSPROC, glMultiDrawElements) \
    FN(PFNGLPOINTPARAMETERFPROC, glPointParameterf)     \
    FN(PFNGLPOINTPARAMETERFVPROC, glPointParameterfv)   \
    FN(PFNGLPOINTPARAMETERIPROC, glPointParameteri)     \
    FN(PFNGLPOINTPARAMETERIVPROC, glPointParameteriv)

// Fixed-function vertex data: fog coordinates, secondary colors and window-space raster positions.
// The secondary color calls have only three-component forms, while the window positions take two
// or three. Core profiles dropped these calls, so a set flag there does not make them usable.
#define GLLOAD_GL_VERSION_1_4_compat_ENTRY_POINTS(FN)           \
    FN(PFNGLFOGCOORDFPROC, glFogCoordf)                         \
    FN(PFNGLFOGCOORDFVPROC, glFogCoordfv)                       \
    FN(PFNGLFOGCOORDDPROC, glFogCoordd)                         \
    FN(PFNGLFOGCOORDDVPROC, glFogCoorddv)                       \
    FN(PFNGLFOGCOORDPOINTERPROC, glFogCoordPointer)             \
    FN(PFNGLSECONDARYCOLOR3BPROC, glSecondaryColor3b)           \
    FN(PFNGLSECONDARYCOLOR3BVPROC, glSecondaryColor3bv)         \
    FN(PFNGLSECONDARYCOLOR3DPROC, glSecondaryColor3d)           \
    FN(PFNGLSECONDARYCOLOR3DVPROC, glSecondaryColor3dv)         \
    FN(PFNGLSECONDARYCOLOR3FPROC, glSecondaryColor3f)           \
    FN(PFNGLSECONDARYCOLOR3FVPROC, glSecondaryColor3fv)         \
    FN(PFNGLSECONDARYCOLOR3IPROC, glSecondaryColor3i)           \
    FN(PFNGLSECONDARYCOLOR3IVPROC, glSecondaryColor3iv)         \
    FN(PFNGLSECONDARYCOLOR3SPROC, glSecondaryColor3s)           \
    FN(PFNGLSECONDARYCOLOR3SVPROC, glSecondaryColor3sv)         \
    FN(PFNGLSECONDARYCOLOR3UBPROC, glSecondaryColor3ub)         \
    FN(PFNGLSECONDARYCOLOR3UBVPROC, glSecondaryColor3ubv)       \
    FN(PFNGLSECONDARYCOLOR3UIPROC, glSecondaryColor3ui)         \
    FN(PFNGLSECONDARYCOLOR3UIVPROC, glSecondaryColor3uiv)       \
    FN(PFNGLSECONDARYCOLOR3USPROC, glSecondaryColor3us)         \
    FN(PFNGLSECONDARYCOLOR3USVPROC, glSecondaryColor3usv)       \
    FN(PFNGLSECONDARYCOLORPOINTERPROC, glSecondaryColorPointer) \
    FN(PFNGLWINDOWPOS2DPROC, glWindowPos2d)                     \
    FN(PFNGLWINDOWPOS2DVPROC, glWindowPos2dv)                   \
    FN(PFNGLWINDOWPOS2FPROC, glWindowPos2f)                     \
    FN(PFNGLWINDOWPOS2FVPROC, glWindowPos2fv)                   \
    FN(PFNGLWINDOWPOS2IPROC, glWindowPos2i)                     \
    FN(PFNGLWINDOWPOS2IVPROC, glWindowPos2iv)                   \
    FN(PFNGLWINDOWPOS2SPROC, glWindowPos2s)                     \
    FN(PFNGLWINDOWPOS2SVPROC, glWindowPos2sv)                   \
    FN(PFNGLWINDOWPOS3DPROC, glWindowPos3d)                     \
    FN(PFNGLWINDOWPOS3DVPROC, glWindowPos3dv)                   \
    FN(PFNGLWINDOWPOS3FPROC, glWindowPos3f)                     \
    FN(PFNGLWINDOWPOS3FVPROC, glWindowPos3fv)                   \
    FN(PFNGLWINDOWPOS3IPROC, glWindowPos3i)                     \
    FN(PFNGLWINDOWPOS3IVPROC, glWindowPos3iv)                   \
    FN(PFNGLWINDOWPOS3SPROC, glWindowPos3s)                     \
    FN(PFNGLWINDOWPOS3SVPROC, glWindowPos3sv)

// Query objects and buffer objects. The eleven buffer entries repeat those of
// GL_ARB_vertex_buffer_object without the suffix, but they are separate slots: loading this set
// fills pfn_glBindBuffer and leaves pfn_glBindBufferARB alone. Query results of 64 bits come with
// GL_ARB_timer_query instead.
#define GLLOAD_GL_VERSION_1_5_ENTRY_POINTS(FN)                \
    FN(PFNGLGENQUERIESPROC, glGenQueries)                     \
    FN(PFNGLDELETEQUERIESPROC, glDeleteQueries)               \
    FN(PFNGLISQUERYPROC, glIsQuery)                           \
    FN(PFNGLBEGINQUERYPROC, glBeginQuery)                     \
    FN(PFNGLENDQUERYPROC, glEndQuery)                         \
    FN(PFNGLGETQUERYIVPROC, glGetQueryiv)                     \
    FN(PFNGLGETQUERYOBJECTIVPROC, glGetQueryObjectiv)         \
    FN(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv)       \
    FN(PFNGLBINDBUFFERPROC, glBindBuffer)                     \
    FN(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)               \
    FN(PFNGLGENBUFFERSPROC, glGenBuffers)                     \
    FN(PFNGLISBUFFERPROC, glIsBuffer)                         \
    FN(PFNGLBUFFERDATAPROC, glBufferData)                     \
    FN(PFNGLBUFFERSUBDATAPROC, glBufferSubData)               \
    FN(PFNGLGETBUFFERSUBDATAPROC, glGetBufferSubData)         \
    FN(PFNGLMAPBUFFERPROC, glMapBuffer)                       \
    FN(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                   \
    FN(PFNGLGETBUFFERPARAMETERIVPROC, glGetBufferParameteriv) \
    FN(PFNGLGETBUFFERPOINTERVPROC, glGetBufferPointerv)

// No entry points, but the macro must exist because GLLOAD_VERSION_SETS names the set. Its name
// array holds just the leading null, its count is 0 and its load function has an empty body; a
// load still sets the flag.
#define GLLOAD_GL_VERSION_1_5_compat_ENTRY_POINTS(FN)

// Shader and program objects, uniforms and generic vertex attributes. In the attribute names an N
// means that integers are scaled to the 0 to 1 or -1 to 1 range: 255 passed to glVertexAttrib4Nub
// arrives as 1.0, while glVertexAttrib4ubv delivers 255.0. Mixing the two forms up compiles and
// draws wrong values.
#define GLLOAD_GL_VERSION_2_0_ENTRY_POINTS(FN)                        \
    FN(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)       \
    FN(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                           \
    FN(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)               \
    FN(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)           \
    FN(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate)           \
    FN(PFNGLATTACHSHADERPROC, glAttachShader)                         \
    FN(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)             \
    FN(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
    FN(PFNGLCREATEPROGRAMPROC, glCreateProgram)                       \
    FN(PFNGLCREATESHADERPROC, glCreateShader)                         \
    FN(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                       \
    FN(PFNGLDELETESHADERPROC, glDeleteShader)                         \
    FN(PFNGLDETACHSHADERPROC, glDetachShader)                         \
    FN(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
    FN(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)   \
    FN(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                   \
    FN(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                 \
    FN(PFNGLGETATTACHEDSHADERSPROC, glGetAttachedShaders)             \
    FN(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)               \
    FN(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                         \
    FN(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)               \
    FN(PFNGLGETSHADERIVPROC, glGetShaderiv)                           \
    FN(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                 \
    FN(PFNGLGETSHADERSOURCEPROC, glGetShaderSource)                   \
    FN(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)             \
    FN(PFNGLGETUNIFORMFVPROC, glGetUniformfv)                         \
    FN(PFNGLGETUNIFORMIVPROC, glGetUniformiv)                         \
    FN(PFNGLGETVERTEXATTRIBDVPROC, glGetVertexAttribdv)               \
    FN(PFNGLGETVERTEXATTRIBFVPROC, glGetVertexAttribfv)               \
    FN(PFNGLGETVERTEXATTRIBIVPROC, glGetVertexAttribiv)               \
    FN(PFNGLGETVERTEXATTRIBPOINTERVPROC, glGetVertexAttribPointerv)   \
    FN(PFNGLISPROGRAMPROC, glIsProgram)                               \
    FN(PFNGLISSHADERPROC, glIsShader)                                 \
    FN(PFNGLLINKPROGRAMPROC, glLinkProgram)                           \
    FN(PFNGLSHADERSOURCEPROC, glShaderSource)                         \
    FN(PFNGLUSEPROGRAMPROC, glUseProgram)                             \
    FN(PFNGLUNIFORM1FPROC, glUniform1f)                               \
    FN(PFNGLUNIFORM2FPROC, glUniform2f)                               \
    FN(PFNGLUNIFORM3FPROC, glUniform3f)                               \
    FN(PFNGLUNIFORM4FPROC, glUniform4f)                               \
    FN(PFNGLUNIFORM1IPROC, glUniform1i)                               \
    FN(PFNGLUNIFORM2IPROC, glUniform2i)                               \
    FN(PFNGLUNIFORM3IPROC, glUniform3i)                               \
    FN(PFNGLUNIFORM4IPROC, glUniform4i)                               \
    FN(PFNGLUNIFORM1FVPROC, glUniform1fv)                             \
    FN(PFNGLUNIFORM2FVPROC, glUniform2fv)                             \
    FN(PFNGLUNIFORM3FVPROC, glUniform3fv)                             \
    FN(PFNGLUNIFORM4FVPROC, glUniform4fv)                             \
    FN(PFNGLUNIFORM1IVPROC, glUniform1iv)                             \
    FN(PFNGLUNIFORM2IVPROC, glUniform2iv)                             \
    FN(PFNGLUNIFORM3IVPROC, glUniform3iv)                             \
    FN(PFNGLUNIFORM4IVPROC, glUniform4iv)                             \
    FN(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                 \
    FN(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                 \
    FN(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                 \
    FN(PFNGLVALIDATEPROGRAMPROC, glValidateProgram)                   \
    FN(PFNGLVERTEXATTRIB1DPROC, glVertexAttrib1d)                     \
    FN(PFNGLVERTEXATTRIB1DVPROC, glVertexAttrib1dv)                   \
    FN(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f)                     \
    FN(PFNGLVERTEXATTRIB1FVPROC, glVertexAttrib1fv)                   \
    FN(PFNGLVERTEXATTRIB1SPROC, glVertexAttrib1s)                     \
    FN(PFNGLVERTEXATTRIB1SVPROC, glVertexAttrib1sv)                   \
    FN(PFNGLVERTEXATTRIB2DPROC, glVertexAttrib2d)                     \
    FN(PFNGLVERTEXATTRIB2DVPROC, glVertexAttrib2dv)                   \
    FN(PFNGLVERTEXATTRIB2FPROC, glVertexAttrib2f)                     \
    FN(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv)                   \
    FN(PFNGLVERTEXATTRIB2SPROC, glVertexAttrib2s)                     \
    FN(PFNGLVERTEXATTRIB2SVPROC, glVertexAttrib2sv)                   \
    FN(PFNGLVERTEXATTRIB3DPROC, glVertexAttrib3d)                     \
    FN(PFNGLVERTEXATTRIB3DVPROC, glVertexAttrib3dv)                   \
    FN(PFNGLVERTEXATTRIB3FPROC, glVertexAttrib3f)                     \
    FN(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv)                   \
    FN(PFNGLVERTEXATTRIB3SPROC, glVertexAttrib3s)                     \
    FN(PFNGLVERTEXATTRIB3SVPROC, glVertexAttrib3sv)                   \
    FN(PFNGLVERTEXATTRIB4NBVPROC, glVertexAttrib4Nbv)                 \
    FN(PFNGLVERTEXATTRIB4NIVPROC, glVertexAttrib4Niv)                 \
    FN(PFNGLVERTEXATTRIB4NSVPROC, glVertexAttrib4Nsv)                 \
    FN(PFNGLVERTEXATTRIB4NUBPROC, glVertexAttrib4Nub)                 \
    FN(PFNGLVERTEXATTRIB4NUBVPROC, glVertexAttrib4Nubv)               \
    FN(PFNGLVERTEXATTRIB4NUIVPROC, glVertexAttrib4Nuiv)               \
    FN(PFNGLVERTEXATTRIB4NUSVPROC, glVertexAttrib4Nusv)               \
    FN(PFNGLVERTEXATTRIB4BVPROC, glVertexAttrib4bv)                   \
    FN(PFNGLVERTEXATTRIB4DPROC, glVertexAttrib4d)                     \
    FN(PFNGLVERTEXATTRIB4DVPROC, glVertexAttrib4dv)                   \
    FN(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                     \
    FN(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                   \
    FN(PFNGLVERTEXATTRIB4IVPROC, glVertexAttrib4iv)                   \
    FN(PFNGLVERTEXATTRIB4SPROC, glVertexAttrib4s)                     \
    FN(PFNGLVERTEXATTRIB4SVPROC, glVertexAttrib4sv)                   \
    FN(PFNGLVERTEXATTRIB4UBVPROC, glVertexAttrib4ubv)                 \
    FN(PFNGLVERTEXATTRIB4UIVPROC, glVertexAttrib4uiv)                 \
    FN(PFNGLVERTEXATTRIB4USVPROC, glVertexAttrib4usv)                 \
    FN(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

// The last compatibility set in the table, and an empty one. From 2.1 on each version has a single
// set, so there is no has_GL_VERSION_3_0_compat or the like to test.
#define GLLOAD_GL_VERSION_2_0_compat_ENTRY_POINTS(FN)

// Uniform uploads for non-square matrices. The first digit counts columns and the second rows, so
// glUniformMatrix2x3fv reads 6 floats per matrix, as two columns of three unless transposition is
// asked for.
#define GLLOAD_GL_VERSION_2_1_ENTRY_POINTS(FN)            \
    FN(PFNGLUNIFORMMATRIX2X3FVPROC, glUniformMatrix2x3fv) \
    FN(PFNGLUNIFORMMATRIX3X2FVPROC, glUniformMatrix3x2fv) \
    FN(PFNGLUNIFORMMATRIX2X4FVPROC, glUniformMatrix2x4fv) \
    FN(PFNGLUNIFORMMATRIX4X2FVPROC, glUniformMatrix4x2fv) \
    FN(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv) \
    FN(PFNGLUNIFORMMATRIX4X3FVPROC, glUniformMatrix4x3fv)

// glGetStringi is the entry the loader itself depends on: ReadGLExtensionEntries uses the indexed
// query only when this slot and the 3.0 flag are set. Removing it would send 3.0 contexts to the
// whole-string query, which core profiles reject. The glVertexAttribI calls keep integers as
// integers, unlike glVertexAttrib4iv of the 2.0 set, which converts them to floats.
#define GLLOAD_GL_VERSION_3_0_ENTRY_POINTS(FN)                              \
    FN(PFNGLCOLORMASKIPROC, glColorMaski)                                   \
    FN(PFNGLGETBOOLEANI_VPROC, glGetBooleani_v)                             \
    FN(PFNGLGETINTEGERI_VPROC, glGetIntegeri_v)                             \
    FN(PFNGLENABLEIPROC, glEnablei)                                         \
    FN(PFNGLDISABLEIPROC, glDisablei)                                       \
    FN(PFNGLISENABLEDIPROC, glIsEnabledi)                                   \
    FN(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback)           \
    FN(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback)               \
    FN(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                         \
    FN(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                           \
    FN(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings)     \
    FN(PFNGLGETTRANSFORMFEEDBACKVARYINGPROC, glGetTransformFeedbackVarying) \
    FN(PFNGLCLAMPCOLORPROC, glClampColor)                                   \
    FN(PFNGLBEGINCONDITIONALRENDERPROC, glBeginConditionalRender)           \
    FN(PFNGLENDCONDITIONALRENDERPROC, glEndConditionalRender)               \
    FN(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)               \
    FN(PFNGLGETVERTEXATTRIBIIVPROC, glGetVertexAttribIiv)                   \
    FN(PFNGLGETVERTEXATTRIBIUIVPROC, glGetVertexAttribIuiv)                 \
    FN(PFNGLVERTEXATTRIBI1IPROC, glVertexAttribI1i)                         \
    FN(PFNGLVERTEXATTRIBI2IPROC, glVertexAttribI2i)                         \
    FN(PFNGLVERTEXATTRIBI3IPROC, glVertexAttribI3i)                         \
    FN(PFNGLVERTEXATTRIBI4IPROC, glVertexAttribI4i)                         \
    FN(PFNGLVERTEXATTRIBI1UIPROC, glVertexAttribI1ui)                       \
    FN(PFNGLVERTEXATTRIBI2UIPROC, glVertexAttribI2ui)                       \
    FN(PFNGLVERTEXATTRIBI3UIPROC, glVertexAttribI3ui)                       \
    FN(PFNGLVERTEXATTRIBI4UIPROC, glVertexAttribI4ui)                       \
    FN(PFNGLVERTEXATTRIBI1IVPROC, glVertexAttribI1iv)                       \
    FN(PFNGLVERTEXATTRIBI2IVPROC, glVertexAttribI2iv)                       \
    FN(PFNGLVERTEXATTRIBI3IVPROC, glVertexAttribI3iv)                       \
    FN(PFNGLVERTEXATTRIBI4IVPROC, glVertexAttribI4iv)                       \
    FN(PFNGLVERTEXATTRIBI1UIVPROC, glVertexAttribI1uiv)                     \
    FN(PFNGLVERTEXATTRIBI2UIVPROC, glVertexAttribI2uiv)                     \
    FN(PFNGLVERTEXATTRIBI3UIVPROC, glVertexAttribI3uiv)                     \
    FN(PFNGLVERTEXATTRIBI4UIVPROC, glVertexAttribI4uiv)                     \
    FN(PFNGLVERTEXATTRIBI4BVPROC, glVertexAttribI4bv)                       \
    FN(PFNGLVERTEXATTRIBI4SVPROC, glVertexAttribI4sv)                       \
    FN(PFNGLVERTEXATTRIBI4UBVPROC, glVertexAttribI4ubv)                     \
    FN(PFNGLVERTEXATTRIBI4USVPROC, glVertexAttribI4usv)                     \
    FN(PFNGLGETUNIFORMUIVPROC, glGetUniformuiv)                             \
    FN(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation)               \
    FN(PFNGLGETFRAGDATALOCATIONPROC, glGetFragDataLocation)                 \
    FN(PFNGLUNIFORM1UIPROC, glUniform1ui)                                   \
    FN(PFNGLUNIFORM2UIPROC, glUniform2ui)                                   \
    FN(PFNGLUNIFORM3UIPROC, glUniform3ui)                                   \
    FN(PFNGLUNIFORM4UIPROC, glUniform4ui)                                   \
    FN(PFNGLUNIFORM1UIVPROC, glUniform1uiv)                                 \
    FN(PFNGLUNIFORM2UIVPROC, glUniform2uiv)                                 \
    FN(PFNGLUNIFORM3UIVPROC, glUniform3uiv)                                 \
    FN(PFNGLUNIFORM4UIVPROC, glUniform4uiv)                                 \
    FN(PFNGLTEXPARAMETERIIVPROC, glTexParameterIiv)                         \
    FN(PFNGLTEXPARAMETERIUIVPROC, glTexParameterIuiv)                       \
    FN(PFNGLGETTEXPARAMETERIIVPROC, glGetTexParameterIiv)                   \
    FN(PFNGLGETTEXPARAMETERIUIVPROC, glGetTexParameterIuiv)                 \
    FN(PFNGLCLEARBUFFERIVPROC, glClearBufferiv)                             \
    FN(PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv)                           \
    FN(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)                             \
    FN(PFNGLCLEARBUFFERFIPROC, glClearBufferfi)                             \
    FN(PFNGLGETSTRINGIPROC, glGetStringi)

// Instanced draws, buffer textures and primitive restart. The buffer-copy and uniform-block
// functions that also became core in 3.1 are listed under GL_ARB_copy_buffer and
// GL_ARB_uniform_buffer_object, so a 3.1 flag alone does not mean that those slots were loaded.
#define GLLOAD_GL_VERSION_3_1_ENTRY_POINTS(FN)                  \
    FN(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)     \
    FN(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced) \
    FN(PFNGLTEXBUFFERPROC, glTexBuffer)                         \
    FN(PFNGLPRIMITIVERESTARTINDEXPROC, glPrimitiveRestartIndex)

// glGetInteger64i_v is the indexed query; the plain glGetInteger64v is loaded with GL_ARB_sync.
// Sync objects, multisample textures and the provoking vertex, core since 3.2, likewise sit in
// their own extension lists.
#define GLLOAD_GL_VERSION_3_2_ENTRY_POINTS(FN)                    \
    FN(PFNGLGETINTEGER64I_VPROC, glGetInteger64i_v)               \
    FN(PFNGLGETBUFFERPARAMETERI64VPROC, glGetBufferParameteri64v) \
    FN(PFNGLFRAMEBUFFERTEXTUREPROC, glFramebufferTexture)

// One entry, for advancing an attribute per instance instead of per vertex. Sampler objects, timer
// queries and packed vertex formats are core in 3.3 as well, but their slots depend on the driver
// listing the matching ARB extensions.
#define GLLOAD_GL_VERSION_3_3_ENTRY_POINTS(FN) \
    FN(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)

// Per-sample shading and blending per draw buffer. The final i marks an added first argument, the
// draw buffer's index, so glBlendFunci(1, ...) changes buffer 1 and leaves buffer 0 as it was.
// Tessellation, subroutines, indirect draws and double uniforms are loaded through their
// extensions.
#define GLLOAD_GL_VERSION_4_0_ENTRY_POINTS(FN)                    \
    FN(PFNGLMINSAMPLESHADINGPROC, glMinSampleShading)             \
    FN(PFNGLBLENDEQUATIONIPROC, glBlendEquationi)                 \
    FN(PFNGLBLENDEQUATIONSEPARATEIPROC, glBlendEquationSeparatei) \
    FN(PFNGLBLENDFUNCIPROC, glBlendFunci)                         \
    FN(PFNGLBLENDFUNCSEPARATEIPROC, glBlendFuncSeparatei)

// Empty because the 4.1 functions tracked here are listed by extension:
// GL_ARB_separate_shader_objects, GL_ARB_viewport_array, GL_ARB_get_program_binary and
// GL_ARB_ES2_compatibility. The flag therefore reports the version and promises no slot.
#define GLLOAD_GL_VERSION_4_1_ENTRY_POINTS(FN)

// The highest set in the table. A 4.5 context also matches it and sets has_GL_VERSION_4_2, with no
// flag for anything newer. A later version would need a row in GLLOAD_VERSION_SETS and a list
// macro named to match it.
#define GLLOAD_GL_VERSION_4_2_ENTRY_POINTS(FN)

// Tracked GL extensions in test order: EXT(name).
#define GLLOAD_GL_EXTENSIONS(EXT)                \
    EXT(GL_ARB_vertex_buffer_object)             \
    EXT(GL_ARB_texture_non_power_of_two)         \
    EXT(GL_ARB_vertex_shader)                    \
    EXT(GL_ARB_fragment_shader)                  \
    EXT(GL_ARB_shader_objects)                   \
    EXT(GL_ARB_pixel_buffer_object)              \
    EXT(GL_EXT_texture_array)                    \
    EXT(GL_EXT_framebuffer_object)               \
    EXT(GL_EXT_framebuffer_blit)                 \
    EXT(GL_EXT_framebuffer_multisample)          \
    EXT(GL_EXT_packed_depth_stencil)             \
    EXT(GL_ARB_explicit_attrib_location)         \
    EXT(GL_ARB_debug_output)                     \
    EXT(GL_EXT_texture_filter_anisotropic)       \
    EXT(GL_ARB_texture_compression_rgtc)         \
    EXT(GL_ARB_texture_compression_bptc)         \
    EXT(GL_EXT_texture_compression_s3tc)         \
    EXT(GL_EXT_geometry_shader4)                 \
    EXT(GL_ARB_depth_buffer_float)               \
    EXT(GL_ARB_framebuffer_object)               \
    EXT(GL_ARB_framebuffer_sRGB)                 \
    EXT(GL_ARB_half_float_vertex)                \
    EXT(GL_ARB_map_buffer_range)                 \
    EXT(GL_ARB_texture_rg)                       \
    EXT(GL_ARB_vertex_array_object)              \
    EXT(GL_ARB_copy_buffer)                      \
    EXT(GL_ARB_uniform_buffer_object)            \
    EXT(GL_ARB_depth_clamp)                      \
    EXT(GL_ARB_provoking_vertex)                 \
    EXT(GL_ARB_seamless_cube_map)                \
    EXT(GL_ARB_sync)                             \
    EXT(GL_ARB_texture_multisample)              \
    EXT(GL_ARB_blend_func_extended)              \
    EXT(GL_ARB_occlusion_query2)                 \
    EXT(GL_ARB_sampler_objects)                  \
    EXT(GL_ARB_texture_rgb10_a2ui)               \
    EXT(GL_ARB_texture_swizzle)                  \
    EXT(GL_ARB_timer_query)                      \
    EXT(GL_ARB_vertex_type_2_10_10_10_rev)       \
    EXT(GL_ARB_draw_indirect)                    \
    EXT(GL_ARB_gpu_shader5)                      \
    EXT(GL_ARB_gpu_shader_fp64)                  \
    EXT(GL_ARB_shader_subroutine)                \
    EXT(GL_ARB_tessellation_shader)              \
    EXT(GL_ARB_ES2_compatibility)                \
    EXT(GL_ARB_get_program_binary)               \
    EXT(GL_ARB_separate_shader_objects)          \
    EXT(GL_ARB_viewport_array)                   \
    EXT(GL_ARB_compressed_texture_pixel_storage) \
    EXT(GL_ARB_internalformat_query)             \
    EXT(GL_ARB_map_buffer_alignment)             \
    EXT(GL_ARB_shader_atomic_counters)           \
    EXT(GL_ARB_shader_image_load_store)          \
    EXT(GL_ARB_texture_storage)                  \
    EXT(GL_NV_geometry_program4)

// The suffixed buffer functions, for contexts older than 1.5. They share nothing with the
// unsuffixed slots: code that tests has_GL_ARB_vertex_buffer_object should call through
// pfn_glBindBufferARB and its siblings, since pfn_glBindBuffer is loaded by version.
#define GLLOAD_GL_ARB_vertex_buffer_object_ENTRY_POINTS(FN)         \
    FN(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                     \
    FN(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)               \
    FN(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                     \
    FN(PFNGLISBUFFERARBPROC, glIsBufferARB)                         \
    FN(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                     \
    FN(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB)               \
    FN(PFNGLGETBUFFERSUBDATAARBPROC, glGetBufferSubDataARB)         \
    FN(PFNGLMAPBUFFERARBPROC, glMapBufferARB)                       \
    FN(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB)                   \
    FN(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB) \
    FN(PFNGLGETBUFFERPOINTERVARBPROC, glGetBufferPointervARB)

// Lifts the power-of-two rule on texture sizes for the existing upload calls, so a 640 by 480
// image needs no padding to 1024 by 512. There is nothing to look up; the flag is the whole result
// of a load.
#define GLLOAD_GL_ARB_texture_non_power_of_two_ENTRY_POINTS(FN)

// Attribute locations and attribute queries only. The calls that set attribute values or enable
// arrays appear in these tables just in their unsuffixed 2.0 form, so a context below 2.0 gets no
// slot for them from this set.
#define GLLOAD_GL_ARB_vertex_shader_ENTRY_POINTS(FN)            \
    FN(PFNGLBINDATTRIBLOCATIONARBPROC, glBindAttribLocationARB) \
    FN(PFNGLGETACTIVEATTRIBARBPROC, glGetActiveAttribARB)       \
    FN(PFNGLGETATTRIBLOCATIONARBPROC, glGetAttribLocationARB)

// Adds a shader type and its limits, not functions. Fragment shaders are created and compiled with
// the GL_ARB_shader_objects calls, so a user of this flag must check that extension as well.
#define GLLOAD_GL_ARB_fragment_shader_ENTRY_POINTS(FN)

// Here shaders and programs share one handle type, so glDeleteObjectARB, glGetObjectParameterivARB
// and glGetInfoLogARB serve both. GL 2.0 splits each into a shader and a program function, which
// means moving code from one family to the other is more than dropping the suffix.
#define GLLOAD_GL_ARB_shader_objects_ENTRY_POINTS(FN)               \
    FN(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                 \
    FN(PFNGLGETHANDLEARBPROC, glGetHandleARB)                       \
    FN(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                 \
    FN(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)     \
    FN(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                 \
    FN(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)               \
    FN(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)   \
    FN(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                 \
    FN(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                   \
    FN(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)         \
    FN(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB)           \
    FN(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                       \
    FN(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                       \
    FN(PFNGLUNIFORM3FARBPROC, glUniform3fARB)                       \
    FN(PFNGLUNIFORM4FARBPROC, glUniform4fARB)                       \
    FN(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                       \
    FN(PFNGLUNIFORM2IARBPROC, glUniform2iARB)                       \
    FN(PFNGLUNIFORM3IARBPROC, glUniform3iARB)                       \
    FN(PFNGLUNIFORM4IARBPROC, glUniform4iARB)                       \
    FN(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB)                     \
    FN(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB)                     \
    FN(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB)                     \
    FN(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB)                     \
    FN(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB)                     \
    FN(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB)                     \
    FN(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB)                     \
    FN(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB)                     \
    FN(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB)         \
    FN(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB)         \
    FN(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB)         \
    FN(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB) \
    FN(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB) \
    FN(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                     \
    FN(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB)     \
    FN(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)     \
    FN(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)         \
    FN(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB)                 \
    FN(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB)                 \
    FN(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB)

// Adds the pixel pack and unpack binding targets for buffers that already exist. Binding and
// filling go through the buffer slots of the 1.5 set or of GL_ARB_vertex_buffer_object, so one of
// those has to be loaded too.
#define GLLOAD_GL_ARB_pixel_buffer_object_ENTRY_POINTS(FN)

// Array textures are uploaded through the 3D calls of the 1.2 set, with the depth argument as the
// layer count. glFramebufferTextureLayerEXT, which attaches one layer, is listed under
// GL_NV_geometry_program4, so this flag says nothing about that slot.
#define GLLOAD_GL_EXT_texture_array_ENTRY_POINTS(FN)

// The older framebuffer interface, in suffixed slots. It has 17 entries against 20 in
// GL_ARB_framebuffer_object, which also takes in blitting, multisample storage and layer
// attachment. Choose one family per context and stay with it, as the flags and slots of the two
// are independent.
#define GLLOAD_GL_EXT_framebuffer_object_ENTRY_POINTS(FN)                                         \
    FN(PFNGLISRENDERBUFFEREXTPROC, glIsRenderbufferEXT)                                           \
    FN(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)                                       \
    FN(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)                                 \
    FN(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)                                       \
    FN(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)                                 \
    FN(PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, glGetRenderbufferParameterivEXT)                   \
    FN(PFNGLISFRAMEBUFFEREXTPROC, glIsFramebufferEXT)                                             \
    FN(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                                         \
    FN(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)                                   \
    FN(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                                         \
    FN(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT)                           \
    FN(PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, glFramebufferTexture1DEXT)                               \
    FN(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)                               \
    FN(PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, glFramebufferTexture3DEXT)                               \
    FN(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT)                         \
    FN(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, glGetFramebufferAttachmentParameterivEXT) \
    FN(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)

// Copies between framebuffers, bound separately for reading and drawing. It is tracked apart from
// GL_EXT_framebuffer_object, so a driver may offer render targets without it; test this flag
// before relying on the copy.
#define GLLOAD_GL_EXT_framebuffer_blit_ENTRY_POINTS(FN) \
    FN(PFNGLBLITFRAMEBUFFEREXTPROC, glBlitFramebufferEXT)

// Allocates multisampled renderbuffers. Their samples are resolved by a blit into a single-sample
// framebuffer, so GL_EXT_framebuffer_blit is needed too. The loader tests each name by itself and
// does not check such dependencies.
#define GLLOAD_GL_EXT_framebuffer_multisample_ENTRY_POINTS(FN) \
    FN(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, glRenderbufferStorageMultisampleEXT)

// A combined depth and stencil format, passed to the renderbuffer and texture calls that other
// sets load. With no names listed, this set's load leaves all slots untouched.
#define GLLOAD_GL_EXT_packed_depth_stencil_ENTRY_POINTS(FN)

// Lets shader source fix an attribute's location with a layout qualifier. The API side is
// unchanged; without this flag, locations have to be set by glBindAttribLocation before the
// program is linked.
#define GLLOAD_GL_ARB_explicit_attrib_location_ENTRY_POINTS(FN)

// Driver messages, delivered through a callback or read from a log. The callback has to be
// declared with the GL calling convention (APIENTRY), and the driver may call it from another
// thread unless synchronous output is enabled. glGetDebugMessageLogARB is the polling way for code
// that installs no callback.
#define GLLOAD_GL_ARB_debug_output_ENTRY_POINTS(FN)                 \
    FN(PFNGLDEBUGMESSAGECONTROLARBPROC, glDebugMessageControlARB)   \
    FN(PFNGLDEBUGMESSAGEINSERTARBPROC, glDebugMessageInsertARB)     \
    FN(PFNGLDEBUGMESSAGECALLBACKARBPROC, glDebugMessageCallbackARB) \
    FN(PFNGLGETDEBUGMESSAGELOGARBPROC, glGetDebugMessageLogARB)

// A texture parameter and a queryable maximum, set and read with GL 1.1 functions that need no
// slot. Check the flag before setting the parameter, because a driver without the extension raises
// an invalid-enum error.
#define GLLOAD_GL_EXT_texture_filter_anisotropic_ENTRY_POINTS(FN)

// Compressed formats for one and two channels, often used for height and normal maps. Uploads go
// through glCompressedTexImage2D of the 1.3 set, so the flag answers whether the format is
// accepted and the slot comes from elsewhere.
#define GLLOAD_GL_ARB_texture_compression_rgtc_ENTRY_POINTS(FN)

// Compressed formats for four-channel and for high dynamic range color, 16 bytes per 4 by 4 block.
// A 256 by 256 level is 64 by 64 blocks, or 65536 bytes, which is the size glCompressedTexImage2D
// expects.
#define GLLOAD_GL_ARB_texture_compression_bptc_ENTRY_POINTS(FN)

// The DXT formats. A 4 by 4 block takes 8 bytes in DXT1 and 16 in DXT3 and DXT5, and partial
// blocks round up: a 5 by 5 DXT1 level is 2 by 2 blocks, 32 bytes.
#define GLLOAD_GL_EXT_texture_compression_s3tc_ENTRY_POINTS(FN)

// Sets a program's geometry input, output and vertex limit before linking. The slot is separate
// from pfn_glProgramParameteri, which GL_ARB_get_program_binary loads, and the EXT
// layered-attachment calls are listed under GL_NV_geometry_program4.
#define GLLOAD_GL_EXT_geometry_shader4_ENTRY_POINTS(FN) \
    FN(PFNGLPROGRAMPARAMETERIEXTPROC, glProgramParameteriEXT)

// Floating-point depth formats, requested through the usual texture and renderbuffer storage
// calls. No lookup is involved, so the flag is set without any slot changing.
#define GLLOAD_GL_ARB_depth_buffer_float_ENTRY_POINTS(FN)

// The framebuffer interface of GL 3.0 under its core names. This is the one place where these
// slots are loaded, so a 3.0 context whose list lacks the extension name does not get them from
// the version set. It differs in rules from the EXT family too: attachments of different sizes are
// allowed here.
#define GLLOAD_GL_ARB_framebuffer_object_ENTRY_POINTS(FN)                                   \
    FN(PFNGLISRENDERBUFFERPROC, glIsRenderbuffer)                                           \
    FN(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                       \
    FN(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                 \
    FN(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                       \
    FN(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                 \
    FN(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv)                   \
    FN(PFNGLISFRAMEBUFFERPROC, glIsFramebuffer)                                             \
    FN(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                         \
    FN(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                   \
    FN(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                         \
    FN(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                           \
    FN(PFNGLFRAMEBUFFERTEXTURE1DPROC, glFramebufferTexture1D)                               \
    FN(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                               \
    FN(PFNGLFRAMEBUFFERTEXTURE3DPROC, glFramebufferTexture3D)                               \
    FN(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                         \
    FN(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv) \
    FN(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                           \
    FN(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                         \
    FN(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)           \
    FN(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer)

// Enabled with glEnable, after which writes to sRGB framebuffers are encoded. The mixed-case
// spelling has to stay, because the macro's name is pasted from the table entry and HasExtension
// compares names byte for byte.
#define GLLOAD_GL_ARB_framebuffer_sRGB_ENTRY_POINTS(FN)

// A 16-bit float type accepted by the existing vertex pointer calls. A three-component position
// then takes 6 bytes instead of 12, though attributes are usually padded to a multiple of 4.
#define GLLOAD_GL_ARB_half_float_vertex_ENTRY_POINTS(FN)

// Maps part of a buffer, with flags that can skip synchronization or discard old contents.
// glFlushMappedBufferRange is for mappings made with the explicit-flush flag, and its offset
// counts from the start of the mapped range, not of the buffer.
#define GLLOAD_GL_ARB_map_buffer_range_ENTRY_POINTS(FN) \
    FN(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)       \
    FN(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, glFlushMappedBufferRange)

// One- and two-channel texture formats, used as internal formats in existing upload calls. They
// take the place of the luminance and alpha formats, which core profiles no longer accept.
#define GLLOAD_GL_ARB_texture_rg_ENTRY_POINTS(FN)

// Objects that remember attribute pointers, enables and the element buffer binding. Core profiles
// refuse to draw without one bound, so a 3.2 core context depends on this extension being listed
// for pfn_glBindVertexArray to be loaded.
#define GLLOAD_GL_ARB_vertex_array_object_ENTRY_POINTS(FN) \
    FN(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)        \
    FN(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)  \
    FN(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)        \
    FN(PFNGLISVERTEXARRAYPROC, glIsVertexArray)

// Copies between buffers without a trip through client memory. The source and destination can be
// the same buffer as long as the two ranges do not overlap.
#define GLLOAD_GL_ARB_copy_buffer_ENTRY_POINTS(FN) \
    FN(PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData)

// Block lookup and layout queries. A block and a buffer meet at a binding index:
// glUniformBlockBinding points the block at index 2, say, and glBindBufferBase attaches the buffer
// to index 2. That second call is in the 3.0 list and is loaded by version, not by this extension.
#define GLLOAD_GL_ARB_uniform_buffer_object_ENTRY_POINTS(FN)            \
    FN(PFNGLGETUNIFORMINDICESPROC, glGetUniformIndices)                 \
    FN(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)             \
    FN(PFNGLGETACTIVEUNIFORMNAMEPROC, glGetActiveUniformName)           \
    FN(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)           \
    FN(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv)     \
    FN(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName) \
    FN(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)

// A glEnable state that clamps depth instead of clipping at the near and far planes. It is common
// in shadow map passes, where casters in front of the near plane should still be drawn.
#define GLLOAD_GL_ARB_depth_clamp_ENTRY_POINTS(FN)

// Chooses whether the first or the last vertex of a primitive supplies flat-shaded values. GL
// defaults to the last vertex, so data prepared for the other convention needs this call or
// reordered indices.
#define GLLOAD_GL_ARB_provoking_vertex_ENTRY_POINTS(FN) \
    FN(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex)

// A glEnable state that filters across cube map faces. It applies to the whole context and not to
// a single texture, so switching it on affects all cube maps sampled afterwards.
#define GLLOAD_GL_ARB_seamless_cube_map_ENTRY_POINTS(FN)

// Fences between the CPU and the GPU. glClientWaitSync blocks the caller for at most a timeout in
// nanoseconds, so 1000000 is one millisecond, whereas glWaitSync makes the GPU's command stream
// wait and returns at once. glGetInteger64v is listed here because the extension introduced it.
#define GLLOAD_GL_ARB_sync_ENTRY_POINTS(FN)       \
    FN(PFNGLFENCESYNCPROC, glFenceSync)           \
    FN(PFNGLISSYNCPROC, glIsSync)                 \
    FN(PFNGLDELETESYNCPROC, glDeleteSync)         \
    FN(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync) \
    FN(PFNGLWAITSYNCPROC, glWaitSync)             \
    FN(PFNGLGETINTEGER64VPROC, glGetInteger64v)   \
    FN(PFNGLGETSYNCIVPROC, glGetSynciv)

// Multisampled textures, sample positions and the sample mask. The mask is split into 32-bit
// words, and the first argument of glSampleMaski is the word: samples 0 to 31 belong to word 0.
#define GLLOAD_GL_ARB_texture_multisample_ENTRY_POINTS(FN)      \
    FN(PFNGLTEXIMAGE2DMULTISAMPLEPROC, glTexImage2DMultisample) \
    FN(PFNGLTEXIMAGE3DMULTISAMPLEPROC, glTexImage3DMultisample) \
    FN(PFNGLGETMULTISAMPLEFVPROC, glGetMultisamplefv)           \
    FN(PFNGLSAMPLEMASKIPROC, glSampleMaski)

// A second color output per draw buffer as a blend source. Index 0 is the usual color and index 1
// the extra one, and the binding takes effect at the next link of the program.
#define GLLOAD_GL_ARB_blend_func_extended_ENTRY_POINTS(FN)                  \
    FN(PFNGLBINDFRAGDATALOCATIONINDEXEDPROC, glBindFragDataLocationIndexed) \
    FN(PFNGLGETFRAGDATAINDEXPROC, glGetFragDataIndex)

// A yes-or-no occlusion target for glBeginQuery, which the driver can answer more cheaply than a
// full sample count. The query functions themselves come from the 1.5 set.
#define GLLOAD_GL_ARB_occlusion_query2_ENTRY_POINTS(FN)

// Filtering and wrapping state kept apart from textures. glBindSampler takes the plain unit
// number, 0 for the first unit, not the GL_TEXTURE0 value that glActiveTexture takes. A bound
// sampler overrides the texture's own parameters until 0 is bound to that unit.
#define GLLOAD_GL_ARB_sampler_objects_ENTRY_POINTS(FN)            \
    FN(PFNGLGENSAMPLERSPROC, glGenSamplers)                       \
    FN(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                 \
    FN(PFNGLISSAMPLERPROC, glIsSampler)                           \
    FN(PFNGLBINDSAMPLERPROC, glBindSampler)                       \
    FN(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)           \
    FN(PFNGLSAMPLERPARAMETERIVPROC, glSamplerParameteriv)         \
    FN(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)           \
    FN(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)         \
    FN(PFNGLSAMPLERPARAMETERIIVPROC, glSamplerParameterIiv)       \
    FN(PFNGLSAMPLERPARAMETERIUIVPROC, glSamplerParameterIuiv)     \
    FN(PFNGLGETSAMPLERPARAMETERIVPROC, glGetSamplerParameteriv)   \
    FN(PFNGLGETSAMPLERPARAMETERIIVPROC, glGetSamplerParameterIiv) \
    FN(PFNGLGETSAMPLERPARAMETERFVPROC, glGetSamplerParameterfv)   \
    FN(PFNGLGETSAMPLERPARAMETERIUIVPROC, glGetSamplerParameterIuiv)

// An unsigned integer format with 10 bits for each color channel and 2 for alpha. Shaders read it
// through an integer sampler, so values arrive as 0 to 1023 and are not scaled to 0 to 1.
#define GLLOAD_GL_ARB_texture_rgb10_a2ui_ENTRY_POINTS(FN)

// Texture parameters that reroute channels on sampling, set with glTexParameteri or its vector
// form. A one-channel red texture can so be read as gray by sending red to green and blue as well.
#define GLLOAD_GL_ARB_texture_swizzle_ENTRY_POINTS(FN)

// GPU timestamps and elapsed times in nanoseconds. The 64-bit result calls matter because a 32-bit
// count wraps after about 4.29 seconds (4294967296 ns), and an absolute timestamp is soon past
// that.
#define GLLOAD_GL_ARB_timer_query_ENTRY_POINTS(FN)        \
    FN(PFNGLQUERYCOUNTERPROC, glQueryCounter)             \
    FN(PFNGLGETQUERYOBJECTI64VPROC, glGetQueryObjecti64v) \
    FN(PFNGLGETQUERYOBJECTUI64VPROC, glGetQueryObjectui64v)

// Packed attributes: one 32-bit value holds three 10-bit fields and a 2-bit one. The
// fixed-function names and the glVertexAttribP family load together here, without the core and
// compatibility split of the version sets, so core profile code should keep to the glVertexAttribP
// slots.
#define GLLOAD_GL_ARB_vertex_type_2_10_10_10_rev_ENTRY_POINTS(FN) \
    FN(PFNGLVERTEXP2UIPROC, glVertexP2ui)                         \
    FN(PFNGLVERTEXP2UIVPROC, glVertexP2uiv)                       \
    FN(PFNGLVERTEXP3UIPROC, glVertexP3ui)                         \
    FN(PFNGLVERTEXP3UIVPROC, glVertexP3uiv)                       \
    FN(PFNGLVERTEXP4UIPROC, glVertexP4ui)                         \
    FN(PFNGLVERTEXP4UIVPROC, glVertexP4uiv)                       \
    FN(PFNGLTEXCOORDP1UIPROC, glTexCoordP1ui)                     \
    FN(PFNGLTEXCOORDP1UIVPROC, glTexCoordP1uiv)                   \
    FN(PFNGLTEXCOORDP2UIPROC, glTexCoordP2ui)                     \
    FN(PFNGLTEXCOORDP2UIVPROC, glTexCoordP2uiv)                   \
    FN(PFNGLTEXCOORDP3UIPROC, glTexCoordP3ui)                     \
    FN(PFNGLTEXCOORDP3UIVPROC, glTexCoordP3uiv)                   \
    FN(PFNGLTEXCOORDP4UIPROC, glTexCoordP4ui)                     \
    FN(PFNGLTEXCOORDP4UIVPROC, glTexCoordP4uiv)                   \
    FN(PFNGLMULTITEXCOORDP1UIPROC, glMultiTexCoordP1ui)           \
    FN(PFNGLMULTITEXCOORDP1UIVPROC, glMultiTexCoordP1uiv)         \
    FN(PFNGLMULTITEXCOORDP2UIPROC, glMultiTexCoordP2ui)           \
    FN(PFNGLMULTITEXCOORDP2UIVPROC, glMultiTexCoordP2uiv)         \
    FN(PFNGLMULTITEXCOORDP3UIPROC, glMultiTexCoordP3ui)           \
    FN(PFNGLMULTITEXCOORDP3UIVPROC, glMultiTexCoordP3uiv)         \
    FN(PFNGLMULTITEXCOORDP4UIPROC, glMultiTexCoordP4ui)           \
    FN(PFNGLMULTITEXCOORDP4UIVPROC, glMultiTexCoordP4uiv)         \
    FN(PFNGLNORMALP3UIPROC, glNormalP3ui)                         \
    FN(PFNGLNORMALP3UIVPROC, glNormalP3uiv)                       \
    FN(PFNGLCOLORP3UIPROC, glColorP3ui)                           \
    FN(PFNGLCOLORP3UIVPROC, glColorP3uiv)                         \
    FN(PFNGLCOLORP4UIPROC, glColorP4ui)                           \
    FN(PFNGLCOLORP4UIVPROC, glColorP4uiv)                         \
    FN(PFNGLSECONDARYCOLORP3UIPROC, glSecondaryColorP3ui)         \
    FN(PFNGLSECONDARYCOLORP3UIVPROC, glSecondaryColorP3uiv)       \
    FN(PFNGLVERTEXATTRIBP1UIPROC, glVertexAttribP1ui)             \
    FN(PFNGLVERTEXATTRIBP1UIVPROC, glVertexAttribP1uiv)           \
    FN(PFNGLVERTEXATTRIBP2UIPROC, glVertexAttribP2ui)             \
    FN(PFNGLVERTEXATTRIBP2UIVPROC, glVertexAttribP2uiv)           \
    FN(PFNGLVERTEXATTRIBP3UIPROC, glVertexAttribP3ui)             \
    FN(PFNGLVERTEXATTRIBP3UIVPROC, glVertexAttribP3uiv)           \
    FN(PFNGLVERTEXATTRIBP4UIPROC, glVertexAttribP4ui)             \
    FN(PFNGLVERTEXATTRIBP4UIVPROC, glVertexAttribP4uiv)

// Draws whose arguments are read from a buffer, so the GPU can write them itself.
// glDrawArraysIndirect reads four 32-bit values (16 bytes) and glDrawElementsIndirect five (20
// bytes). Core profiles require a bound indirect buffer, and the pointer argument is then a byte
// offset into it.
#define GLLOAD_GL_ARB_draw_indirect_ENTRY_POINTS(FN)      \
    FN(PFNGLDRAWARRAYSINDIRECTPROC, glDrawArraysIndirect) \
    FN(PFNGLDRAWELEMENTSINDIRECTPROC, glDrawElementsIndirect)

// Shading language additions, switched on in the shader source with an extension directive or a
// high enough version. The application tests the flag to decide which source to compile, and there
// is nothing to call.
#define GLLOAD_GL_ARB_gpu_shader5_ENTRY_POINTS(FN)

// Double-precision uniforms. The matrix names follow the column-by-row order of the float
// versions, so glUniformMatrix4x3dv reads 12 doubles, 96 bytes, per matrix. The forms that name a
// program directly, such as glProgramUniform1d, are listed under GL_ARB_separate_shader_objects.
#define GLLOAD_GL_ARB_gpu_shader_fp64_ENTRY_POINTS(FN)    \
    FN(PFNGLUNIFORM1DPROC, glUniform1d)                   \
    FN(PFNGLUNIFORM2DPROC, glUniform2d)                   \
    FN(PFNGLUNIFORM3DPROC, glUniform3d)                   \
    FN(PFNGLUNIFORM4DPROC, glUniform4d)                   \
    FN(PFNGLUNIFORM1DVPROC, glUniform1dv)                 \
    FN(PFNGLUNIFORM2DVPROC, glUniform2dv)                 \
    FN(PFNGLUNIFORM3DVPROC, glUniform3dv)                 \
    FN(PFNGLUNIFORM4DVPROC, glUniform4dv)                 \
    FN(PFNGLUNIFORMMATRIX2DVPROC, glUniformMatrix2dv)     \
    FN(PFNGLUNIFORMMATRIX3DVPROC, glUniformMatrix3dv)     \
    FN(PFNGLUNIFORMMATRIX4DVPROC, glUniformMatrix4dv)     \
    FN(PFNGLUNIFORMMATRIX2X3DVPROC, glUniformMatrix2x3dv) \
    FN(PFNGLUNIFORMMATRIX2X4DVPROC, glUniformMatrix2x4dv) \
    FN(PFNGLUNIFORMMATRIX3X2DVPROC, glUniformMatrix3x2dv) \
    FN(PFNGLUNIFORMMATRIX3X4DVPROC, glUniformMatrix3x4dv) \
    FN(PFNGLUNIFORMMATRIX4X2DVPROC, glUniformMatrix4x2dv) \
    FN(PFNGLUNIFORMMATRIX4X3DVPROC, glUniformMatrix4x3dv) \
    FN(PFNGLGETUNIFORMDVPROC, glGetUniformdv)

// Selects shader functions at run time. glUniformSubroutinesuiv sets all subroutine uniforms of a
// stage in one call, and its count must equal the stage's number of active locations. GL forgets
// the choice whenever glUseProgram is called, so it has to be made again after each program
// change.
#define GLLOAD_GL_ARB_shader_subroutine_ENTRY_POINTS(FN)                          \
    FN(PFNGLGETSUBROUTINEUNIFORMLOCATIONPROC, glGetSubroutineUniformLocation)     \
    FN(PFNGLGETSUBROUTINEINDEXPROC, glGetSubroutineIndex)                         \
    FN(PFNGLGETACTIVESUBROUTINEUNIFORMIVPROC, glGetActiveSubroutineUniformiv)     \
    FN(PFNGLGETACTIVESUBROUTINEUNIFORMNAMEPROC, glGetActiveSubroutineUniformName) \
    FN(PFNGLGETACTIVESUBROUTINENAMEPROC, glGetActiveSubroutineName)               \
    FN(PFNGLUNIFORMSUBROUTINESUIVPROC, glUniformSubroutinesuiv)                   \
    FN(PFNGLGETUNIFORMSUBROUTINEUIVPROC, glGetUniformSubroutineuiv)               \
    FN(PFNGLGETPROGRAMSTAGEIVPROC, glGetProgramStageiv)

// glPatchParameteri sets the vertices per patch, which start at 3, so quad patches need an
// explicit 4. glPatchParameterfv gives default tessellation levels, which count only while the
// program has no control shader.
#define GLLOAD_GL_ARB_tessellation_shader_ENTRY_POINTS(FN) \
    FN(PFNGLPATCHPARAMETERIPROC, glPatchParameteri)        \
    FN(PFNGLPATCHPARAMETERFVPROC, glPatchParameterfv)

// Calls that OpenGL ES 2.0 has and desktop GL lacked. glDepthRangef and glClearDepthf take floats
// where the desktop glDepthRange and glClearDepth take doubles, so shared code can use one
// signature on both.
#define GLLOAD_GL_ARB_ES2_compatibility_ENTRY_POINTS(FN)              \
    FN(PFNGLRELEASESHADERCOMPILERPROC, glReleaseShaderCompiler)       \
    FN(PFNGLSHADERBINARYPROC, glShaderBinary)                         \
    FN(PFNGLGETSHADERPRECISIONFORMATPROC, glGetShaderPrecisionFormat) \
    FN(PFNGLDEPTHRANGEFPROC, glDepthRangef)                           \
    FN(PFNGLCLEARDEPTHFPROC, glClearDepthf)

// Saves linked programs and loads them back. A driver may reject a stored binary, for instance
// after an update, so check the link status after glProgramBinary and keep the source to fall back
// on. glProgramParameteri is listed here alone, and separable programs need it as well.
#define GLLOAD_GL_ARB_get_program_binary_ENTRY_POINTS(FN) \
    FN(PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary)     \
    FN(PFNGLPROGRAMBINARYPROC, glProgramBinary)           \
    FN(PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri)

// Mixes shader stages from different programs through pipeline objects. The glProgramUniform calls
// take the program as their first argument and leave the current program alone. A program must be
// marked separable before linking, through pfn_glProgramParameteri from GL_ARB_get_program_binary,
// so check that set too. A program made current by glUseProgram takes precedence over a bound
// pipeline.
#define GLLOAD_GL_ARB_separate_shader_objects_ENTRY_POINTS(FN)          \
    FN(PFNGLUSEPROGRAMSTAGESPROC, glUseProgramStages)                   \
    FN(PFNGLACTIVESHADERPROGRAMPROC, glActiveShaderProgram)             \
    FN(PFNGLCREATESHADERPROGRAMVPROC, glCreateShaderProgramv)           \
    FN(PFNGLBINDPROGRAMPIPELINEPROC, glBindProgramPipeline)             \
    FN(PFNGLDELETEPROGRAMPIPELINESPROC, glDeleteProgramPipelines)       \
    FN(PFNGLGENPROGRAMPIPELINESPROC, glGenProgramPipelines)             \
    FN(PFNGLISPROGRAMPIPELINEPROC, glIsProgramPipeline)                 \
    FN(PFNGLGETPROGRAMPIPELINEIVPROC, glGetProgramPipelineiv)           \
    FN(PFNGLPROGRAMUNIFORM1IPROC, glProgramUniform1i)                   \
    FN(PFNGLPROGRAMUNIFORM1IVPROC, glProgramUniform1iv)                 \
    FN(PFNGLPROGRAMUNIFORM1FPROC, glProgramUniform1f)                   \
    FN(PFNGLPROGRAMUNIFORM1FVPROC, glProgramUniform1fv)                 \
    FN(PFNGLPROGRAMUNIFORM1DPROC, glProgramUniform1d)                   \
    FN(PFNGLPROGRAMUNIFORM1DVPROC, glProgramUniform1dv)                 \
    FN(PFNGLPROGRAMUNIFORM1UIPROC, glProgramUniform1ui)                 \
    FN(PFNGLPROGRAMUNIFORM1UIVPROC, glProgramUniform1uiv)               \
    FN(PFNGLPROGRAMUNIFORM2IPROC, glProgramUniform2i)                   \
    FN(PFNGLPROGRAMUNIFORM2IVPROC, glProgramUniform2iv)                 \
    FN(PFNGLPROGRAMUNIFORM2FPROC, glProgramUniform2f)                   \
    FN(PFNGLPROGRAMUNIFORM2FVPROC, glProgramUniform2fv)                 \
    FN(PFNGLPROGRAMUNIFORM2DPROC, glProgramUniform2d)                   \
    FN(PFNGLPROGRAMUNIFORM2DVPROC, glProgramUniform2dv)                 \
    FN(PFNGLPROGRAMUNIFORM2UIPROC, glProgramUniform2ui)                 \
    FN(PFNGLPROGRAMUNIFORM2UIVPROC, glProgramUniform2uiv)               \
    FN(PFNGLPROGRAMUNIFORM3IPROC, glProgramUniform3i)                   \
    FN(PFNGLPROGRAMUNIFORM3IVPROC, glProgramUniform3iv)                 \
    FN(PFNGLPROGRAMUNIFORM3FPROC, glProgramUniform3f)                   \
    FN(PFNGLPROGRAMUNIFORM3FVPROC, glProgramUniform3fv)                 \
    FN(PFNGLPROGRAMUNIFORM3DPROC, glProgramUniform3d)                   \
    FN(PFNGLPROGRAMUNIFORM3DVPROC, glProgramUniform3dv)                 \
    FN(PFNGLPROGRAMUNIFORM3UIPROC, glProgramUniform3ui)                 \
    FN(PFNGLPROGRAMUNIFORM3UIVPROC, glProgramUniform3uiv)               \
    FN(PFNGLPROGRAMUNIFORM4IPROC, glProgramUniform4i)                   \
    FN(PFNGLPROGRAMUNIFORM4IVPROC, glProgramUniform4iv)                 \
    FN(PFNGLPROGRAMUNIFORM4FPROC, glProgramUniform4f)                   \
    FN(PFNGLPROGRAMUNIFORM4FVPROC, glProgramUniform4fv)                 \
    FN(PFNGLPROGRAMUNIFORM4DPROC, glProgramUniform4d)                   \
    FN(PFNGLPROGRAMUNIFORM4DVPROC, glProgramUniform4dv)                 \
    FN(PFNGLPROGRAMUNIFORM4UIPROC, glProgramUniform4ui)                 \
    FN(PFNGLPROGRAMUNIFORM4UIVPROC, glProgramUniform4uiv)               \
    FN(PFNGLPROGRAMUNIFORMMATRIX2FVPROC, glProgramUniformMatrix2fv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX3FVPROC, glProgramUniformMatrix3fv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX4FVPROC, glProgramUniformMatrix4fv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX2DVPROC, glProgramUniformMatrix2dv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX3DVPROC, glProgramUniformMatrix3dv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX4DVPROC, glProgramUniformMatrix4dv)     \
    FN(PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC, glProgramUniformMatrix2x3fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC, glProgramUniformMatrix3x2fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC, glProgramUniformMatrix2x4fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC, glProgramUniformMatrix4x2fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC, glProgramUniformMatrix3x4fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC, glProgramUniformMatrix4x3fv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX2X3DVPROC, glProgramUniformMatrix2x3dv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX3X2DVPROC, glProgramUniformMatrix3x2dv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX2X4DVPROC, glProgramUniformMatrix2x4dv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX4X2DVPROC, glProgramUniformMatrix4x2dv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX3X4DVPROC, glProgramUniformMatrix3x4dv) \
    FN(PFNGLPROGRAMUNIFORMMATRIX4X3DVPROC, glProgramUniformMatrix4x3dv) \
    FN(PFNGLVALIDATEPROGRAMPIPELINEPROC, glValidateProgramPipeline)     \
    FN(PFNGLGETPROGRAMPIPELINEINFOLOGPROC, glGetProgramPipelineInfoLog)

// Several viewports, scissor boxes and depth ranges, chosen per primitive by a shader. The array
// calls take a first index and a count, and each viewport is four floats, so a count of 2 reads 8.
// Depth ranges are passed as doubles, two per viewport.
#define GLLOAD_GL_ARB_viewport_array_ENTRY_POINTS(FN)   \
    FN(PFNGLVIEWPORTARRAYVPROC, glViewportArrayv)       \
    FN(PFNGLVIEWPORTINDEXEDFPROC, glViewportIndexedf)   \
    FN(PFNGLVIEWPORTINDEXEDFVPROC, glViewportIndexedfv) \
    FN(PFNGLSCISSORARRAYVPROC, glScissorArrayv)         \
    FN(PFNGLSCISSORINDEXEDPROC, glScissorIndexed)       \
    FN(PFNGLSCISSORINDEXEDVPROC, glScissorIndexedv)     \
    FN(PFNGLDEPTHRANGEARRAYVPROC, glDepthRangeArrayv)   \
    FN(PFNGLDEPTHRANGEINDEXEDPROC, glDepthRangeIndexed) \
    FN(PFNGLGETFLOATI_VPROC, glGetFloati_v)             \
    FN(PFNGLGETDOUBLEI_VPROC, glGetDoublei_v)

// Makes the pixel store settings, such as row length and skips, apply to compressed uploads. They
// are set with glPixelStorei and stay in force until changed, so reset them before unrelated
// uploads.
#define GLLOAD_GL_ARB_compressed_texture_pixel_storage_ENTRY_POINTS(FN)

// Asks what a format supports, mainly its sample counts. The buffer size argument counts integers
// and not bytes; query the number of sample counts first, then size the array for the list.
#define GLLOAD_GL_ARB_internalformat_query_ENTRY_POINTS(FN) \
    FN(PFNGLGETINTERNALFORMATIVPROC, glGetInternalformativ)

// Guarantees a minimum alignment for mapped buffer pointers, which is useful for vector
// instructions. The value is read with glGetIntegerv. With glMapBufferRange it is the pointer
// minus the offset that is aligned, so the chosen offset still matters.
#define GLLOAD_GL_ARB_map_buffer_alignment_ENTRY_POINTS(FN)

// Queries about a program's counter buffers. Counters live in ordinary buffers attached with
// glBindBufferBase, which the 3.0 set loads, so this slot serves inspection and is not needed to
// use them.
#define GLLOAD_GL_ARB_shader_atomic_counters_ENTRY_POINTS(FN) \
    FN(PFNGLGETACTIVEATOMICCOUNTERBUFFERIVPROC, glGetActiveAtomicCounterBufferiv)

// Lets shaders read and write texture images directly. Such writes are not ordered against later
// reads, so glMemoryBarrier must be called in between, with bits that describe how the data will
// be read next, not how it was written.
#define GLLOAD_GL_ARB_shader_image_load_store_ENTRY_POINTS(FN) \
    FN(PFNGLBINDIMAGETEXTUREPROC, glBindImageTexture)          \
    FN(PFNGLMEMORYBARRIERPROC, glMemoryBarrier)

// Allocates all levels of a texture at once with a fixed format and size; afterwards the contents
// can change but glTexImage2D on that texture fails. The three EXT entries take a texture name
// instead of a target and depend on direct state access, so they can be null while the flag is
// set.
#define GLLOAD_GL_ARB_texture_storage_ENTRY_POINTS(FN)      \
    FN(PFNGLTEXSTORAGE1DPROC, glTexStorage1D)               \
    FN(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)               \
    FN(PFNGLTEXSTORAGE3DPROC, glTexStorage3D)               \
    FN(PFNGLTEXTURESTORAGE1DEXTPROC, glTextureStorage1DEXT) \
    FN(PFNGLTEXTURESTORAGE2DEXTPROC, glTextureStorage2DEXT) \
    FN(PFNGLTEXTURESTORAGE3DEXTPROC, glTextureStorage3DEXT)

// Carries the EXT calls that attach whole textures, layers or cube faces, which other extensions
// here rely on too. They are loaded only when the driver lists this name, so a driver offering
// just GL_EXT_geometry_shader4 leaves them null on a first load. pfn_glFramebufferTexture of the
// 3.2 set is a separate slot.
#define GLLOAD_GL_NV_geometry_program4_ENTRY_POINTS(FN)                   \
    FN(PFNGLPROGRAMVERTEXLIMITNVPROC, glProgramVertexLimitNV)             \
    FN(PFNGLFRAMEBUFFERTEXTUREEXTPROC, glFramebufferTextureEXT)           \
    FN(PFNGLFRAMEBUFFERTEXTURELAYEREXTPROC, glFramebufferTextureLayerEXT) \
    FN(PFNGLFRAMEBUFFERTEXTUREFACEEXTPROC, glFramebufferTextureFaceEXT)

// Tracked WGL extensions in test order: EXT(name). Never found on GLX.
#define GLLOAD_WGL_EXTENSIONS(EXT)      \
    EXT(WGL_ARB_create_context)         \
    EXT(WGL_ARB_create_context_profile) \
    EXT(WGL_ARB_pixel_format)           \
    EXT(WGL_ARB_multisample)            \
    EXT(WGL_ARB_extensions_string)      \
    EXT(WGL_EXT_swap_control)

// Creates a context of a chosen version. Windows resolves such functions only while some context
// is current, so a plain one has to be created first, the loader run on it, and the final context
// made through this slot.
#define GLLOAD_WGL_ARB_create_context_ENTRY_POINTS(FN) \
    FN(PFNWGLCREATECONTEXTATTRIBSARBPROC, wglCreateContextAttribsARB)

// Adds the core and compatibility profile attributes to the list passed to
// wglCreateContextAttribsARB. Test this flag before passing a profile mask, as a driver without it
// may refuse the attribute.
#define GLLOAD_WGL_ARB_create_context_profile_ENTRY_POINTS(FN)

// Picks pixel formats by attribute list, which the older descriptor structure cannot fully
// express. A window's pixel format can be set only once, so the usual path is to load this through
// a temporary window and apply the result to the real one.
#define GLLOAD_WGL_ARB_pixel_format_ENTRY_POINTS(FN)                      \
    FN(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB) \
    FN(PFNWGLGETPIXELFORMATATTRIBFVARBPROC, wglGetPixelFormatAttribfvARB) \
    FN(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)

// Attributes for multisampled formats, passed to wglChoosePixelFormatARB. The flag tells whether
// the sample attributes may appear in that call's list; the slot belongs to WGL_ARB_pixel_format.
#define GLLOAD_WGL_ARB_multisample_ENTRY_POINTS(FN)

// This slot is written twice in a load: GetWGLExtensionList stores the driver's entry point before
// it can read the list, then the set's own load looks the name up again. Listing it here is also
// what makes ResetGLLoaderState clear it.
#define GLLOAD_WGL_ARB_extensions_string_ENTRY_POINTS(FN) \
    FN(PFNWGLGETEXTENSIONSSTRINGARBPROC, wglGetExtensionsStringARB)

// Sets how many vertical blanks a buffer swap waits for: 1 ties swaps to the display refresh and 0
// turns the wait off. The setting belongs to the current context's window, so call it after making
// that context current.
#define GLLOAD_WGL_EXT_swap_control_ENTRY_POINTS(FN)  \
    FN(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT) \
    FN(PFNWGLGETSWAPINTERVALEXTPROC, wglGetSwapIntervalEXT)
