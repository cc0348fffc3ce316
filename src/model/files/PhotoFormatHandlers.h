#pragma once
// The toolkit's view of today's photo formats (kernels/codecs): one image handler per format,
// so that a load by the toolkit, a save by type and the list of known extensions all include them.

// Registers the handlers and prepares the libraries, once per process; later calls do nothing.
// The editor, the batch and the decoder helper call it at start-up, after the toolkit's own.
void RegisterPhotoFormatHandlers();
