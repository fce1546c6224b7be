/*
 * Decodes a JPEG held as an RCDATA resource. The resource's bytes are wrapped in a WIC memory
 * stream, the first frame is decoded and converted to 32-bit premultiplied BGRA, and the pixels
 * are copied into a TPixels. Any step that fails gives an empty TPixels, and each COM pointer is
 * released as the function returns.
 */
#include "winui/JpegPicture.h"

#include <wincodec.h>

namespace {

// Releases a COM interface when it goes.
template <class T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() {
        if (FPointer != nullptr) {
            FPointer->Release();
        }
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    // Hands out the slot for an out-parameter; it is meant for a pointer still empty, as a held
    // pointer would be overwritten without Release.
    T** operator&() { return &FPointer; }
    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }

private:
    T* FPointer = nullptr;
};

} // namespace

TPixels PixelsOfJpegResource(HINSTANCE instance, int id) {
    HRSRC found =
        ::FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found != nullptr ? ::LoadResource(instance, found) : nullptr;
    auto* bytes = static_cast<BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
    if (bytes == nullptr) {
        return {};
    }
    // The stream reads these bytes in place; a loaded resource stays in memory while its module is
    // loaded.
    const DWORD size = ::SizeofResource(instance, found);

    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    TComPtr<IWICBitmapSource> converted;
    UINT width = 0, height = 0;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), &converted)) ||
        FAILED(converted->GetSize(&width, &height))) {
        return {};
    }
    TPixels picture{static_cast<int>(width), static_cast<int>(height), {}};
    picture.Bgra.resize(static_cast<std::size_t>(width) * height);
    // A null rectangle copies the whole picture; the stride is width * 4 bytes (264 for a picture
    // 66 wide), and the buffer size is given in bytes.
    if (FAILED(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.Bgra.size() * 4),
                                     reinterpret_cast<BYTE*>(picture.Bgra.data())))) {
        return {};
    }
    return picture;
}
